// The main window: product introduction, destination path, Install / Update / Exit, the log and the bar.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/SetupCodes.h"
#include "core/Texts.h"
#include "run/RunSession.h"
#include "run/RunSink.h"
#include "toolkit/Controls.h"
#include "toolkit/DirectoryEdit.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/LogView.h"
#include "ui/Gradient.h"

namespace ui {

class TForm1 : public tk::Form, private run::LineSink {
 public:
  // Asks the program's start for a run of the given mode into the typed destination; it makes the run
  // session and shows the run through ShowRun.
  using RunRequest = std::function<run::SessionEnd(core::RunMode mode, const std::string& typed)>;

  // What the window takes from the program's start.
  struct Settings {
    // The field's first text: /DIR, else the last run's folder, else the default.
    std::string destination = core::text::kDefaultDestination;
    bool keepOpen = false;    // stay open after a clean run (the tester's "/t")
    RunRequest requestRun;    // none: the buttons start nothing
  };

  // Closing the window ends the program.
  explicit TForm1(Settings settings);

  // Asks for a run in the given mode (Install or Update); true when every item succeeded. Called during a
  // run (from a message let through by it) it does nothing and returns false.
  bool DoSetup(core::RunMode mode);

  // Shows a run in the window: destination in its field, the controls disabled, the log and the bar fed
  // by what run reports (and log, when given, too). Returns run's result.
  bool ShowRun(const std::string& destination, run::RunSink* log, const std::function<bool(run::RunSink&)>& run);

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
  tk::LogView Memo1;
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

  // What a run reports, shown in the log (LineSink makes its lines) and the bar.
  void LineBegins(const std::string& text) override;
  void LineGoesOn(const std::string& text) override;
  void ProgressMax(int max) override;
  void Progress(int position) override;
  void LetMessagesThrough() override;

  const Settings settings_;
  bool asking_ = false;   // DoSetup waits for its run: a message let through meanwhile starts none
  bool running_ = false;
  DWORD lastLook_ = 0;   // tick counts
  DWORD runStart_ = 0;
  bool repaintPending_ = false;  // the run's start is painted at a look (see BeginRun)
};

}  // namespace ui
