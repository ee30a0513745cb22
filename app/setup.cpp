// The installer's entry point: brings the process up in a fixed order and runs the message loop.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "core/PathText.h"
#include "core/SetupSwitches.h"
#include "core/StartPlan.h"
#include "core/Texts.h"
#include "platform/Handles.h"
#include "platform/Registry.h"
#include "platform/ProcessPolicy.h"
#include "run/PathGuards.h"
#include "run/RunLog.h"
#include "run/RunSession.h"
#include "run/SetupManifest.h"
#include "toolkit/Application.h"
#include "ui/win01.h"
#include "ui/win03.h"
#include "utils/Processes.h"

namespace app {

using ui::TForm1;
using ui::TForm3;
namespace text = core::text;

namespace {

// DLLs that Windows loads on demand (themes, shell extensions) must come from the system, never from the
// folder the installer was started in, which a user may have downloaded next to it.
void RestrictDllSearchPath() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ::SetDllDirectoryA("");  // older systems: at least take the current directory out of the search
}

const char kLastRunKey[] = "\\Software\\Velmor\\Tarnwick";

// The destination a start offers when it is given none: the folder of the last run's path in the
// registry, else the default "C:\Program Files\Tarnwick".
std::string DefaultDestination() {
  platform::RegistryReader registry;
  if (registry.OpenKeyReadOnly(HKEY_CURRENT_USER, kLastRunKey)) {
    return core::DirectoryPart(registry.ReadString("LastRunPath"));
  }
  return text::kDefaultDestination;
}

// The messages of a start: every one recorded in the log file (when there is one), and shown in a box
// while someone is at the machine to close it.
class StartMessages : public run::Messages {
 public:
  StartMessages(run::RunLog& log, bool quiet) : log_(log), quiet_(quiet) {}
  void SetQuiet(bool quiet) { quiet_ = quiet; }

  void Show(const std::string& message) override {
    log_.Line(message);
    if (!quiet_) tk::Application().ShowMessage(message);
  }
  bool Ask(const std::string& question) override {
    log_.Line(question);
    return tk::Application().AskYesNo(question);
  }

 private:
  run::RunLog& log_;
  bool quiet_;
};

// One start of setup.exe as its plan says: the window, or a run the command line carries out. It is the
// one place a run session is made, for a click on Install or Update and for the command line alike, and
// the session's client for both: what differs between them is read from the plan.
class Start : private run::SessionClient {
 public:
  Start(const core::StartPlan& plan, const std::string& sourceDir, run::RunLog& log, StartMessages& messages)
      : plan_(plan), sourceDir_(sourceDir), log_(log), messages_(messages),
        typed_(plan.switches.dir ? *plan.switches.dir : DefaultDestination()) {}

  // The whole start; its exit code.
  int Run() { return plan_.kind == core::StartKind::CommandLine ? CommandLine() : Interactive(); }

 private:
  // An unattended install or update (/SILENT, /VERYSILENT), or an uninstall (which asks first unless it is
  // silent too). Nobody answers a box during the run: the exit code and the log file tell the outcome, and
  // every fault ends in a code and a line in the log.
  int CommandLine() {
    // An uninstall started by a person asks its question and shows why it cannot start; then it is quiet.
    messages_.SetQuiet(plan_.quiet);
    // setup.ini is read before anything is written: every path it names must fit below the destination,
    // and the log file must not overwrite one of its files. The run carries out this same manifest.
    const run::SetupManifest manifest = run::SetupManifest::Read(sourceDir_);
    const core::DestinationCheck destination = run::MakeDestination(typed_, manifest, plan_.mode);

    // A log file that would overwrite the manifest or a file the run installs or removes is refused before
    // it is opened: opening it would already destroy that file.
    const std::optional<std::string>& logFile = plan_.switches.log;
    if (logFile) {
      const std::string problem = LogFileProblem(*logFile, manifest, destination);
      if (!problem.empty()) {
        messages_.Show(text::kCommandLineError + problem);
        return core::kExitBadCommandLine;
      }
    }
    // The mark is taken before the log file is opened, so that a second start with the same log file
    // still ends as "another setup is running".
    run::RunSession session(messages_);
    // Without its log a failure could not be told: a log that cannot be written is a bad command line, and
    // so is one that turns out, once opened, to be a link or another file too.
    if (logFile) {
      std::string problem;
      if (!log_.Open(*logFile, LogFileRules(manifest, destination), &problem)) {
        if (!problem.empty()) messages_.Show(text::kCommandLineError + problem);
        return session.MarkHeld() ? core::kExitBadCommandLine : core::kExitAlreadyRunning;
      }
    }
    log_.SetHeader(globals::ProgramPath(), globals::CommandLineText());
    log_.SetRun(destination.Ok() ? destination.Value().Path() : destination.Typed(), core::RunModeName(plan_.mode));
    const auto finish = [this](int code) {
      log_.Close(code);
      return code;
    };

    // Nobody would close a help box: the help goes to the log file.
    if (plan_.switches.help) {
      log_.Line(core::SwitchHelpText());
      return finish(core::kExitOk);
    }
    if (!plan_.commandLineError.empty()) {
      messages_.Show(text::kCommandLineError + plan_.commandLineError);
      return finish(core::kExitBadCommandLine);
    }
    const int code = RunIn(session, manifest, plan_.mode, destination).exitCode;
    if (Form1) {
      // The window shows the run's end before it goes: painted now (a posted close would be taken before
      // the paint), then closing is posted, and the loop takes it.
      Form1->PaintWaiting();
      Form1->Close();
      tk::Application().Run();
    }
    return finish(code);
  }

  // A start with a person at the machine: the window, as it always was, with /DIR and /LOG if given.
  int Interactive() {
    tk::TApplication& app = tk::Application();
    if (const std::optional<std::string>& logFile = plan_.switches.log) {
      // As in an unattended start, the log file must not overwrite a file of the distribution or of the
      // installation the window starts with; the window goes on without it.
      const run::SetupManifest manifest = run::SetupManifest::Read(sourceDir_);
      const core::DestinationCheck destination = run::MakeDestination(typed_, manifest, plan_.mode);
      std::string refused = LogFileProblem(*logFile, manifest, destination);
      if (refused.empty()) {
        if (const utils::SysResult opened = log_.Open(*logFile, LogFileRules(manifest, destination), &refused);
            !opened && refused.empty()) {
          messages_.Show(text::LogFileCannotBeWritten(core::PrintableText(*logFile), utils::SysErrorText(opened.code)));
        }
      }
      if (!refused.empty()) messages_.Show(text::LogFileNotWritten(refused));
    }
    // The header goes out with the first line: a run's destination and mode, or the field's if a box comes
    // first.
    log_.SetHeader(globals::ProgramPath(), globals::CommandLineText());
    log_.SetRun(core::WithTrailingBackslash(core::TrimBlanks(typed_)), core::RunModeName(plan_.mode));

    int exitCode = 0;
    try {
      Window();
      Form3 = app.CreateForm<TForm3>(Form1);
      Form1->Show(SW_SHOWMAXIMIZED);
      app.Run();
    } catch (const std::exception& e) {
      app.HandleException(e.what());
      exitCode = 1;
    }
    log_.Close(exitCode);
    return exitCode;
  }

  // The main window, made when a run is first shown in it (or at the start of the window). Its buttons ask
  // this start for their runs.
  TForm1& Window() {
    if (!Form1) {
      TForm1::Settings settings;
      settings.destination = typed_;
      settings.keepOpen = plan_.keepOpen;
      settings.requestRun = [this](core::RunMode mode, const std::string& typed) { return OnClick(mode, typed); };
      Form1 = tk::Application().CreateForm<TForm1>(std::move(settings));
    }
    return *Form1;
  }

  // Install or Update clicked: the mark first, then setup.ini as it is now and the destination as typed.
  run::SessionEnd OnClick(core::RunMode mode, const std::string& typed) {
    run::RunSession session(messages_);
    const run::SetupManifest manifest = run::SetupManifest::Read(sourceDir_);
    return RunIn(session, manifest, mode, run::MakeDestination(typed, manifest, mode));
  }

  // The one way a run is asked of a session.
  run::SessionEnd RunIn(run::RunSession& session, const run::SetupManifest& manifest, core::RunMode mode,
                        const core::DestinationCheck& destination) {
    run::SessionRequest request;
    request.sourceDir = sourceDir_;
    request.manifest = &manifest;
    request.mode = mode;
    request.destination = destination;
    request.folders = run::ShortcutFoldersFor(plan_.switches.allUsers);
    // A deployment tool reads the exit code alone: what it runs is whole, old or new.
    request.allOrNothing = CommandLineRun();
    return session.Run(request, *this);
  }

  // What the /LOG file is held against: the distribution, and what a run into destination installs or
  // removes (a shortcut among them).
  run::LogFileRules LogFileRules(const run::SetupManifest& manifest, const core::DestinationCheck& destination) const {
    run::LogFileRules rules;
    rules.sourceDir = sourceDir_;
    rules.program = globals::ProgramPath();
    rules.manifest = &manifest;
    if (destination.Ok()) rules.destination = &destination.Value();
    rules.shortcuts = run::ShortcutFiles(run::ShortcutFoldersFor(plan_.switches.allUsers));
    return rules;
  }

  // Why the /LOG file must not be written, "" when it may, by its name (before it is opened).
  std::string LogFileProblem(const std::string& logPath, const run::SetupManifest& manifest,
                             const core::DestinationCheck& destination) const {
    return run::LogFileProblem(logPath, LogFileRules(manifest, destination));
  }

  bool CommandLineRun() const { return plan_.kind == core::StartKind::CommandLine; }

  // ---- What a run session asks of this start

  std::string DestinationRefused(const core::DestinationCheck& destination) override {
    return CommandLineRun() ? text::kCommandLineError + text::DestinationReason(destination)
                            : text::DestinationMessage(destination);
  }

  // The click was the question; an uninstall started by a person asks; then nobody needs to answer.
  bool Confirm(core::RunMode, const core::Destination& destination) override {
    if (!CommandLineRun() || plan_.quiet) return true;
    if (!messages_.Ask(text::UninstallQuestion(destination.Path()))) {
      log_.NothingRemoved();
      return false;
    }
    messages_.SetQuiet(true);
    return true;
  }

  bool Perform(core::RunMode mode, const core::Destination& destination,
               const std::function<bool(run::RunSink&)>& run) override {
    if (!plan_.ShowsWindow()) return run(log_);
    if (CommandLineRun()) {
      Window().Show(SW_SHOWMAXIMIZED);
    } else {
      log_.SetRun(destination.Path(), core::RunModeName(mode));
    }
    return Window().ShowRun(destination.Path(), &log_, run);
  }

  bool Complete(core::RunMode mode, const core::Destination& destination, const run::CompletionTasks& tasks) override {
    if (CommandLineRun()) return tasks.Run(plan_.TasksFor(mode), destination.Path());
    return Form3 ? Form3->FinishSetup(mode, destination.Path(), tasks) : true;
  }

  const core::StartPlan& plan_;
  const std::string& sourceDir_;
  run::RunLog& log_;
  StartMessages& messages_;
  const std::string typed_;  // the destination given (/DIR) or offered (the last run's, the default)
  TForm1* Form1 = nullptr;
  TForm3* Form3 = nullptr;
};

}  // namespace

}  // namespace app

// std::terminate is reached only past the top-level handler: an exception of no standard kind, or one
// leaving a noexcept function. The library's default handler would print the exception's type to a
// console that a windowed program does not have, and it links the C++ demangler in for that (about a
// tenth of the program); stopping at once is all that is left to do.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  app::RestrictDllSearchPath();
  platform::TurnOnRedirectionGuard();  // before the first file operation: no junction of a user's is followed
  int exitCode = 0;
  {
    // COM lives for the whole process and goes last, after every window.
    platform::ComInit com;
    app::globals::Initialize();
    const core::StartPlan plan = core::PlanStart(app::globals::CommandLineArgs());
    tk::TApplication& app = tk::Application();
    // Outlives the windows, which write to it, and every message box, which it records.
    run::RunLog log;
    app::StartMessages messages(log, plan.quiet);
    app.onException = [&messages](const std::string& text) { messages.Show(text); };
    try {
      // The windows' class as automation tools have always seen it, and the log's.
      app.Initialize("TarnwickContainer", "TarnwickLog");
      if (plan.kind == core::StartKind::HelpBox) {
        messages.Show(core::SwitchHelpText());
      } else {
        exitCode = app::Start(plan, app::SourceDir, log, messages).Run();
      }
    } catch (const std::exception& e) {
      app.HandleException(e.what());
      exitCode = plan.kind == core::StartKind::CommandLine ? core::kExitFailure : 1;
    }
    app.DestroyForms();
    app.onException = nullptr;
    app::globals::Finalize();
  }
  return exitCode;
}
