// The main window: product introduction, destination path, Install / Update / Exit, the log and the bar.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "run/InstallRun.h"
#include "run/RunLog.h"
#include "toolkit/Controls.h"
#include "toolkit/DirectoryEdit.h"
#include "toolkit/Graphics.h"
#include "toolkit/Form.h"
#include "ui/Gradient.h"

namespace ui {

// The destination the window starts with: the folder of the last run's path in the registry, else the
// default "C:\Program Files\Tarnwick".
std::string DefaultDestination();

class TForm1 : public tk::Form, private run::RunSink {
 public:
  TForm1();

  // Set by the program's start before the window is used.
  std::string sourceDir;      // where setup.ini and the files come from, ending with a backslash
  bool keepOpen = false;      // stay open after a clean run (the tester's "/t")
  run::RunLog* runLog = nullptr;  // the log file, when one was asked for

  // Runs the manifest in the given mode; true when every item succeeded. Called during a run (from a
  // message let through by it) it does nothing and returns false.
  bool DoSetup(run::SetupMode mode);

  // Shows a run that nobody steers (an unattended install, an uninstall): destination in its field, the
  // controls disabled, the log and the bar fed by what run reports (and log, the log file, too). Returns
  // run's result, the exit code.
  int ShowRun(const std::string& destination, run::RunSink& log, const std::function<int(run::RunSink&)>& run);

  // Controls, in the window's child order. The gradient comes first: it paints behind everything else.
  TGradient Gradient1;
  tk::ShadowLabel RxLabel1;
  tk::Label Label1;
  std::array<tk::Label, 15> UtilityLabels;  // Label2 ... Label16, one line per utility
  tk::Label Label18;
  tk::Label Label19;
  tk::Label Label20;
  tk::Image Image1;
  tk::Panel Panel1;
  tk::Button InstallBtn;
  tk::Button UpGradeBtn;
  tk::StaticText Label17;  // names the destination field for screen readers too: just before it
  tk::DirectoryEdit DirectoryEdit1;
  tk::Button ExitBtn;
  tk::StaticText LogLabel;  // never shown: the log's name for screen readers
  tk::Memo Memo1;
  tk::StaticText BarLabel;  // never shown: the bar's name for screen readers
  tk::ProgressBar ProgressBar1;

 private:
  void FormCreate();
  void InstallBtnClick();
  void UpGradeBtnClick();
  void ExitBtnClick();

  // A run of the window begins and ends: its controls disabled (the log shown and cleared) while it goes on,
  // enabled afterwards.
  void BeginRun();
  void EndRun();

  // What the install run reports, shown in the log and the bar.
  void ItemBegins(const std::string& line) override;
  void ItemOutcome(run::Outcome outcome) override;
  void ProgressMax(int max) override;
  void Progress(int position) override;
  void LetMessagesThrough() override;

  bool running_ = false;
  DWORD lastLook_ = 0;
};

extern TForm1* Form1;

}  // namespace ui
