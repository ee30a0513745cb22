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
#include "platform/Handles.h"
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

using ui::DefaultDestination;
using ui::TForm1;
using ui::TForm3;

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

// The messages of a start: every one recorded in the log file (when there is one), and shown in a box
// while someone is at the machine to close it.
class StartMessages : public run::Messages {
 public:
  StartMessages(run::RunLog& log, bool quiet) : log_(log), quiet_(quiet) {}
  void SetQuiet(bool quiet) { quiet_ = quiet; }

  void Show(const std::string& text) override {
    log_.Line(text);
    if (!quiet_) tk::Application().ShowMessage(text);
  }
  bool Ask(const std::string& question) override {
    log_.Line(question);
    return tk::Application().AskYesNo(question);
  }

 private:
  run::RunLog& log_;
  bool quiet_;
};

// setup.ini as the checks before a run see it; nullopt when it cannot be read (the run reports that).
std::optional<run::SetupManifest> ManifestForChecks(const std::string& sourceDir) {
  std::optional<run::SetupManifest> manifest;
  try {
    manifest.emplace(sourceDir);
  } catch (const std::exception&) {
  }
  return manifest;
}

// Why the /LOG file must not be written, "" when it may: it would overwrite a file of the distribution, or
// one that a run into destination installs or removes (a shortcut among them).
std::string LogFileProblem(const std::string& sourceDir, const std::string& logPath,
                           const std::optional<run::SetupManifest>& manifest, const core::Destination& destination,
                           const run::ShortcutFolders& folders) {
  run::LogFileRules rules;
  rules.sourceDir = sourceDir;
  rules.program = globals::ProgramPath();
  rules.manifest = manifest ? &*manifest : nullptr;
  if (destination.Ok()) rules.destination = destination.Path();
  rules.shortcuts = run::ShortcutFiles(folders);
  return run::LogFileProblem(logPath, rules);
}

run::RunKind KindFor(const core::SetupSwitches& switches) {
  if (switches.uninstall) return run::RunKind::Uninstall;
  return switches.update ? run::RunKind::Update : run::RunKind::Install;
}

// A command-line start's side of a run session: the run shown in the main window (/SILENT, an uninstall
// started by a person) or only in the log file (/VERYSILENT), the tasks that /TASKS names.
class CommandLineClient : public run::SessionClient {
 public:
  CommandLineClient(const core::SetupSwitches& switches, const std::string& typed, const std::string& sourceDir,
                    StartMessages& messages, run::RunLog& log)
      : switches_(switches), typed_(typed), sourceDir_(sourceDir), messages_(messages), log_(log) {}

  // The main window, once the run is shown in one.
  TForm1* Window() const { return Form1; }

  std::string DestinationRefused(const core::Destination& destination, std::size_t maxLength) override {
    return "Command line error: " + run::DestinationReason(destination, typed_, maxLength);
  }

  // An uninstall started by a person asks first; then nobody needs to answer anything.
  bool Confirm(run::RunKind, const std::string& destination) override {
    if (switches_.Unattended()) return true;
    if (!messages_.Ask("Remove Tarnwick from " + destination +
                       " ?\r\rThe files setup installed there and its shortcuts are removed; files you changed, "
                       "and files and folders of your own, are kept.")) {
      log_.Line("Nothing was removed.");
      return false;
    }
    messages_.SetQuiet(true);
    return true;
  }

  bool Perform(run::RunKind, const std::string& destination, const std::function<bool(run::RunSink&)>& run) override {
    if (switches_.presence == core::Presence::VerySilent) return run(log_);
    TForm1::Settings settings;
    settings.sourceDir = sourceDir_;
    Form1 = tk::Application().CreateForm<TForm1>(messages_, std::move(settings));
    Form1->Show(SW_SHOWMAXIMIZED);
    return Form1->ShowRun(destination, &log_, run);
  }

  bool Complete(run::SetupMode mode, const std::string& destination, const run::CompletionTasks& tasks) override {
    return tasks.Run(switches_.TasksFor(mode == run::SetupMode::Update), destination);
  }

 private:
  const core::SetupSwitches& switches_;
  const std::string typed_;
  const std::string& sourceDir_;
  StartMessages& messages_;
  run::RunLog& log_;
  TForm1* Form1 = nullptr;
};

// A start that carries out the command line: an unattended install or update (/SILENT, /VERYSILENT), or
// an uninstall (which asks first unless it is silent too). Nobody answers a box during the run: the exit
// code and the log file tell the outcome, and every fault ends in a code and a line in the log.
int CommandLineStart(const core::SwitchParse& parse, const std::string& sourceDir, StartMessages& messages,
                     run::RunLog& log) {
  const core::SetupSwitches& switches = parse.switches;
  // An uninstall started by a person asks its question and shows why it cannot start; then it is quiet.
  messages.SetQuiet(switches.Unattended());

  // setup.ini is looked at before anything is written: every path it names must fit below the
  // destination, and the log file must not overwrite one of its files. One that cannot be read is the
  // run's to report.
  std::optional<run::SetupManifest> manifest = ManifestForChecks(sourceDir);
  const run::RunKind kind = KindFor(switches);
  const std::string typed = switches.dir ? *switches.dir : DefaultDestination();
  const core::Destination destination = run::MakeDestination(typed);
  const core::Destination usable = run::UsableDestination(destination, kind, run::MaxDestinationOf(manifest));
  const run::ShortcutFolders folders = run::ShortcutFoldersFor(switches.allUsers);

  // A log file that would overwrite the manifest or a file the run installs or removes is refused before
  // it is opened: opening it would already destroy that file.
  if (switches.log) {
    const std::string problem = LogFileProblem(sourceDir, *switches.log, manifest, usable, folders);
    if (!problem.empty()) {
      messages.Show("Command line error: " + problem);
      return core::kExitBadCommandLine;
    }
  }
  run::RunSession session(messages);
  // Without its log a failure could not be told: a log that cannot be written is a bad command line.
  if (switches.log && !log.Open(*switches.log)) {
    return session.MarkHeld() ? core::kExitBadCommandLine : core::kExitAlreadyRunning;
  }
  log.SetHeader(globals::ProgramPath(), globals::CommandLineText());
  log.SetRun(usable.Ok() ? usable.Path() : core::TrimBlanks(typed), run::KindName(kind));
  const auto finish = [&log](int code) {
    log.Close(code);
    return code;
  };

  // Nobody would close a help box: the help goes to the log file.
  if (switches.help) {
    log.Line(core::SwitchHelpText());
    return finish(core::kExitOk);
  }
  if (!parse.error.empty()) {
    messages.Show("Command line error: " + parse.error);
    return finish(core::kExitBadCommandLine);
  }

  CommandLineClient client(switches, typed, sourceDir, messages, log);
  run::SessionRequest request;
  request.sourceDir = sourceDir;
  request.destination = destination;
  request.kind = kind;
  request.folders = folders;
  // The manifest the checks above were made on is the one the run carries out.
  request.manifest = std::move(manifest);
  const int code = session.Run(std::move(request), client).exitCode;
  if (TForm1* Form1 = client.Window()) {
    // The window shows the run's end before it goes: closing is posted, and the loop takes it.
    Form1->Close();
    tk::Application().Run();
  }
  return finish(code);
}

// A start with a person at the machine: the window, as it always was, with /DIR and /LOG if given.
int InteractiveStart(const core::SwitchParse& parse, const std::vector<std::string>& args,
                     const std::string& sourceDir, StartMessages& messages, run::RunLog& log) {
  const core::SetupSwitches& switches = parse.switches;
  tk::TApplication& app = tk::Application();
  const std::string typed = switches.dir ? *switches.dir : DefaultDestination();
  if (switches.log) {
    // As in an unattended start, the log file must not overwrite a file of the distribution or of the
    // installation the window starts with; the window goes on without it.
    const std::string problem =
        LogFileProblem(sourceDir, *switches.log, ManifestForChecks(sourceDir), run::MakeDestination(typed),
                       run::ShortcutFoldersFor(switches.allUsers));
    if (!problem.empty()) {
      messages.Show("The log file is not written: " + problem + ".");
    } else if (const utils::SysResult opened = log.Open(*switches.log); !opened) {
      messages.Show("The log file " + core::PrintableText(*switches.log) + " cannot be written.\r" +
                    utils::SysErrorText(opened.code));
    }
  }
  // The header goes out with the first line: a run's destination and mode, or the field's if a box comes first.
  log.SetHeader(globals::ProgramPath(), globals::CommandLineText());
  log.SetRun(core::WithTrailingBackslash(core::TrimBlanks(typed)), "Install");

  int exitCode = 0;
  try {
    TForm3* Form3 = nullptr;
    TForm1::Settings settings;
    settings.sourceDir = sourceDir;
    settings.allUsers = switches.allUsers;
    settings.keepOpen = core::IsTestSwitch(args);
    settings.destination = switches.dir;
    if (log.IsOpen()) settings.runLog = &log;
    // The completion dialog, made once and shown at the end of every clean run.
    settings.finish = [&Form3](run::SetupMode mode, const std::string& destination,
                               const run::CompletionTasks& tasks) {
      return Form3->FinishSetup(mode, destination, tasks);
    };
    TForm1* Form1 = app.CreateForm<TForm1>(messages, std::move(settings));
    Form3 = app.CreateForm<TForm3>(Form1);
    Form1->Show(SW_SHOWMAXIMIZED);
    app.Run();
  } catch (const std::exception& e) {
    app.HandleException(e.what());
    exitCode = 1;
  }
  log.Close(exitCode);
  return exitCode;
}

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
    const std::vector<std::string> args = app::globals::CommandLineArgs();
    const core::SwitchParse parse = core::ParseSwitches(args);
    tk::TApplication& app = tk::Application();
    // Outlives the windows, which write to it, and every message box, which it records.
    run::RunLog log;
    // No box in an unattended start, from the first moment: nobody would close it.
    app::StartMessages messages(log, parse.switches.Unattended());
    app.onException = [&messages](const std::string& text) { messages.Show(text); };
    try {
      // The windows' class as automation tools have always seen it.
      app.Initialize("TarnwickContainer");
      // A help box waits for a person: an unattended start has none to close it (CommandLineStart logs it).
      if (parse.switches.help && !parse.switches.Unattended()) {
        messages.Show(core::SwitchHelpText());
      } else if (parse.switches.Unattended() || parse.switches.uninstall) {
        exitCode = app::CommandLineStart(parse, app::SourceDir, messages, log);
      } else {
        exitCode = app::InteractiveStart(parse, args, app::SourceDir, messages, log);
      }
    } catch (const std::exception& e) {
      app.HandleException(e.what());
      exitCode = parse.switches.Unattended() || parse.switches.uninstall ? core::kExitFailure : 1;
    }
    app.DestroyForms();
    app.onException = nullptr;
    app::globals::Finalize();
  }
  return exitCode;
}
