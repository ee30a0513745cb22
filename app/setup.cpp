// The installer's entry point: brings the process up in a fixed order and runs the message loop.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "core/PathText.h"
#include "core/SetupSwitches.h"
#include "platform/Handles.h"
#include "run/PathGuards.h"
#include "run/RunLog.h"
#include "run/SetupLock.h"
#include "run/SetupManifest.h"
#include "run/Unattended.h"
#include "run/Uninstall.h"
#include "toolkit/Application.h"
#include "ui/win01.h"
#include "ui/win03.h"
#include "utils/Processes.h"

namespace app {

using ui::DefaultDestination;
using ui::Form1;
using ui::Form3;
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

// setup.ini as the checks before a run see it; nullopt when it cannot be read (the run reports that).
std::optional<run::SetupManifest> ManifestForChecks() {
  std::optional<run::SetupManifest> manifest;
  try {
    manifest.emplace(SourceDir);
  } catch (const std::exception&) {
  }
  return manifest;
}

// Why the /LOG file must not be written, "" when it may: it would overwrite a file of the distribution, or
// one that a run into destination installs or removes (a shortcut among them).
std::string LogFileProblem(const core::SetupSwitches& switches, const std::optional<run::SetupManifest>& manifest,
                           const core::Destination& destination, const run::ShortcutFolders& folders) {
  run::LogFileRules rules;
  rules.sourceDir = SourceDir;
  rules.program = globals::ProgramPath();
  rules.manifest = manifest ? &*manifest : nullptr;
  if (destination.Ok()) rules.destination = destination.Path();
  rules.shortcuts = run::ShortcutFiles(folders);
  return run::LogFileProblem(*switches.log, rules);
}

run::ShortcutFolders FoldersFor(const core::SetupSwitches& switches) {
  return switches.allUsers ? run::AllUsersShortcutFolders() : run::UserShortcutFolders();
}

// A start that carries out the command line: an unattended install or update (/SILENT, /VERYSILENT), or
// an uninstall (which asks first unless it is silent too). Nobody answers a box during the run: the exit
// code and the log file tell the outcome, and every fault ends in a code and a line in the log.
int CommandLineStart(const core::SwitchParse& parse, run::RunLog& log) {
  const core::SetupSwitches& switches = parse.switches;
  tk::TApplication& app = tk::Application();
  // An uninstall started by a person asks its question and shows why it cannot start; then it is quiet.
  const bool attended = !switches.Unattended();
  app.quiet = !attended;

  // setup.ini is looked at before anything is written: every path it names must fit below the
  // destination, and the log file must not overwrite one of its files. One that cannot be read is the
  // run's to report.
  const std::optional<run::SetupManifest> manifest = ManifestForChecks();
  std::size_t maxLength = core::kMaxFilePath;
  try {
    if (manifest) maxLength = manifest->Summarize().maxDestination;
  } catch (const std::exception&) {
    // A count that is no number: the run says so.
  }
  const std::string typed = switches.dir ? *switches.dir : DefaultDestination();
  core::Destination destination = run::MakeDestination(typed).LimitedTo(maxLength);
  // An uninstall removes its destination when it is left empty: never a drive's or a share's root.
  if (switches.uninstall) destination = destination.NotRoot();
  const run::ShortcutFolders folders = FoldersFor(switches);

  // A log file that would overwrite the manifest or a file the run installs or removes is refused before
  // it is opened: opening it would already destroy that file.
  if (switches.log) {
    const std::string problem = LogFileProblem(switches, manifest, destination, folders);
    if (!problem.empty()) {
      app.ShowMessage("Command line error: " + problem);
      return core::kExitBadCommandLine;
    }
  }
  // Taken before the log file is opened: a setup running with the same log file holds it open, and this
  // start must still end as "another setup is running", which a deployment tool retries.
  const run::SetupLock lock;
  // Without its log a failure could not be told: a log that cannot be written is a bad command line.
  if (switches.log && !log.Open(*switches.log)) {
    return lock.Held() ? core::kExitBadCommandLine : core::kExitAlreadyRunning;
  }
  app.onMessage = [&log](const std::string& text) { log.Line(text); };

  const run::SetupMode mode = switches.update ? run::SetupMode::Update : run::SetupMode::Install;
  log.SetHeader(globals::ProgramPath(), globals::CommandLineText());
  log.SetRun(destination.Ok() ? destination.Path() : core::TrimBlanks(typed),
             switches.uninstall ? "Uninstall" : run::ModeName(mode));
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
    app.ShowMessage("Command line error: " + parse.error);
    return finish(core::kExitBadCommandLine);
  }
  if (!destination.Ok()) {
    app.ShowMessage("Command line error: " + run::DestinationReason(destination, typed, maxLength));
    return finish(core::kExitBadCommandLine);
  }
  if (!lock.Held()) {
    app.ShowMessage(run::kAnotherSetupRunning);
    return finish(core::kExitAlreadyRunning);
  }
  if (attended) {
    if (!app.AskYesNo("Remove Tarnwick from " + destination.Path() +
                      " ?\r\rThe files setup installed there and its shortcuts are removed; files you changed, "
                      "and files and folders of your own, are kept.")) {
      log.Line("Nothing was removed.");
      return finish(core::kExitCancelled);
    }
    app.quiet = true;
  }

  const run::TaskReport report = [&app](const std::string& message) { app.ShowMessage(message); };
  const std::function<int(run::RunSink&)> runJob = [&](run::RunSink& sink) {
    if (switches.uninstall) {
      // The manifest the checks above were made on is the one the run carries out.
      return run::RunUninstall(run::UninstallJob{SourceDir, destination.Path(), folders, manifest}, sink, report);
    }
    run::UnattendedJob job;
    job.sourceDir = SourceDir;
    job.destination = destination.Path();
    job.mode = mode;
    job.tasks = switches.TasksFor(mode == run::SetupMode::Update);
    job.folders = folders;
    job.manifest = manifest;
    return run::RunUnattended(job, sink, report);
  };
  int code = core::kExitFailure;
  try {
    if (switches.presence == core::Presence::VerySilent) {
      code = runJob(log);
    } else {
      Form1 = app.CreateForm<TForm1>();
      Form1->sourceDir = SourceDir;
      Form1->Show(SW_SHOWMAXIMIZED);
      code = Form1->ShowRun(destination.Path(), log, runJob);
      // The window shows the run's end before it goes: closing is posted, and the loop takes it.
      Form1->Close();
      app.Run();
    }
  } catch (const std::exception& e) {
    report(e.what());
  }
  return finish(code);
}

// A start with a person at the machine: the window, as it always was, with /DIR and /LOG if given.
int InteractiveStart(const core::SwitchParse& parse, const std::vector<std::string>& args, run::RunLog& log) {
  const core::SetupSwitches& switches = parse.switches;
  tk::TApplication& app = tk::Application();
  if (switches.log) {
    // As in an unattended start, the log file must not overwrite a file of the distribution or of the
    // installation the window starts with; the window goes on without it.
    const std::string problem =
        LogFileProblem(switches, ManifestForChecks(),
                       run::MakeDestination(switches.dir ? *switches.dir : DefaultDestination()), FoldersFor(switches));
    if (!problem.empty()) {
      app.ShowMessage("The log file is not written: " + problem + ".");
    } else if (const utils::SysResult opened = log.Open(*switches.log); !opened) {
      app.ShowMessage("The log file " + core::PrintableText(*switches.log) + " cannot be written.\r" +
                      utils::SysErrorText(opened.code));
    }
  }
  // The header goes out with the first line: a run's destination and mode, or the field's if a box comes first.
  log.SetHeader(globals::ProgramPath(), globals::CommandLineText());
  app.onMessage = [&log](const std::string& text) { log.Line(text); };

  int exitCode = 0;
  try {
    Form1 = app.CreateForm<TForm1>();
    Form3 = app.CreateForm<TForm3>();
    Form1->sourceDir = SourceDir;
    Form1->keepOpen = core::IsTestSwitch(args);
    if (log.IsOpen()) Form1->runLog = &log;
    Form3->allUsers = switches.allUsers;
    if (switches.dir) Form1->DirectoryEdit1.SetText(*switches.dir);
    log.SetRun(core::WithTrailingBackslash(core::TrimBlanks(Form1->DirectoryEdit1.Text())), "Install");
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
    app.quiet = parse.switches.Unattended();
    try {
      // The windows' class as automation tools have always seen it.
      app.Initialize("TarnwickContainer");
      // A help box waits for a person: an unattended start has none to close it (CommandLineStart logs it).
      if (parse.switches.help && !parse.switches.Unattended()) {
        app.ShowMessage(core::SwitchHelpText());
      } else if (parse.switches.Unattended() || parse.switches.uninstall) {
        exitCode = app::CommandLineStart(parse, log);
      } else {
        exitCode = app::InteractiveStart(parse, args, log);
      }
    } catch (const std::exception& e) {
      app.HandleException(e.what());
      exitCode = parse.switches.Unattended() || parse.switches.uninstall ? core::kExitFailure : 1;
    }
    app.DestroyForms();
    app.onMessage = nullptr;
    ui::Form1 = nullptr;
    ui::Form3 = nullptr;
    app::globals::Finalize();
  }
  return exitCode;
}
