// The main window: product introduction, destination path, Install / Update / Exit, the log and the bar.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "run/InstallRun.h"
#include "run/Messages.h"
#include "run/RunLog.h"
#include "run/RunSession.h"
#include "run/Tasks.h"
#include "toolkit/Controls.h"
#include "toolkit/DirectoryEdit.h"
#include "toolkit/Graphics.h"
#include "toolkit/Form.h"
#include "ui/Gradient.h"

namespace ui {

// The destination the window starts with: the folder of the last run's path in the registry, else the
// default "C:\Program Files\Tarnwick".
std::string DefaultDestination();

class TForm1 : public tk::Form, private run::RunSink, private run::SessionClient {
 public:
  // The completion after a clean run: shows the dialog and carries out what it chooses (TForm3::FinishSetup).
  using Finish = std::function<bool(run::SetupMode mode, const std::string& destination,
                                    const run::CompletionTasks& tasks)>;

  // What the window's runs take from the program's start.
  struct Settings {
    std::string sourceDir;           // where setup.ini and the files come from, ending with a backslash
    bool allUsers = false;           // the completion tasks' shortcuts for every user (/ALLUSERS)
    std::optional<std::string> destination;  // the field's first text (/DIR); none: the last run's folder
    bool keepOpen = false;           // stay open after a clean run (the tester's "/t")
    run::RunLog* runLog = nullptr;   // the log file, when one was asked for
    Finish finish;                   // none: nothing follows a clean run
  };

  // The window's messages (boxes, their log lines) go to messages. Closing the window ends the program.
  TForm1(run::Messages& messages, Settings settings);

  // Runs the manifest in the given mode through a run session; true when every item succeeded. Called
  // during a run (from a message let through by it) it does nothing and returns false.
  bool DoSetup(run::SetupMode mode);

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

  // What a run session asks of the window.
  std::string DestinationRefused(const core::Destination& destination, std::size_t maxLength) override;
  bool Confirm(run::RunKind kind, const std::string& destination) override;
  bool Perform(run::RunKind kind, const std::string& destination,
            const std::function<bool(run::RunSink&)>& run) override;
  bool Complete(run::SetupMode mode, const std::string& destination, const run::CompletionTasks& tasks) override;

  // What the install run reports, shown in the log and the bar.
  void ItemBegins(const std::string& line) override;
  void ItemOutcome(run::Outcome outcome) override;
  void ProgressMax(int max) override;
  void Progress(int position) override;
  void LetMessagesThrough() override;

  run::Messages& messages_;
  const Settings settings_;
  bool running_ = false;
  DWORD lastLook_ = 0;
};

}  // namespace ui
