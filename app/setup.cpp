// The installer's entry point: brings the process up in a fixed order and runs the message loop.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "core/PathText.h"
#include "core/SetupSwitches.h"
#include "run/RunLog.h"
#include "run/SetupLock.h"
#include "run/Unattended.h"
#include "run/Uninstall.h"
#include "toolkit/Application.h"
#include "toolkit/Handles.h"
#include "ui/win01.h"
#include "ui/win03.h"
#include "utils/vl_win.h"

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

// A start that carries out the command line: an unattended install or update (/SILENT, /VERYSILENT), or
// an uninstall (which asks first unless it is silent too). Nobody answers a box during the run: the exit
// code and the log file tell the outcome, and every fault ends in a code and a line in the log.
int CommandLineStart(const core::SwitchParse& parse, run::RunLog& log) {
  const core::SetupSwitches& switches = parse.switches;
  tk::TApplication& app = tk::Application();
  // An uninstall started by a person asks its question and shows why it cannot start; then it is quiet.
  const bool attended = !switches.Unattended();
  app.quiet = !attended;
  // Without its log a failure could not be told: a log that cannot be written is a bad command line.
  if (switches.log && !log.Open(*switches.log)) return core::kExitBadCommandLine;
  app.onMessage = [&log](const std::string& text) { log.Line(text); };

  const std::string typed = core::TrimBlanks(switches.dir ? *switches.dir : DefaultDestination());
  const bool absolute = core::IsAbsoluteDestination(typed);
  const std::string destination = absolute ? core::WithTrailingBackslash(typed) : typed;
  const run::SetupMode mode = switches.update ? run::SetupMode::Update : run::SetupMode::Install;
  log.SetHeader(globals::ProgramPath(), globals::CommandLineText());
  log.SetRun(destination, switches.uninstall ? "Uninstall" : run::ModeName(mode));
  const auto finish = [&log](int code) {
    log.Close(code);
    return code;
  };

  if (!parse.error.empty()) {
    app.ShowMessage("Command line error: " + parse.error);
    return finish(core::kExitBadCommandLine);
  }
  if (!absolute) {
    app.ShowMessage("Command line error: " +
                    (typed.empty() ? std::string("the destination is empty")
                                   : "the destination \"" + typed +
                                         "\" is not a full path (C:\\... or \\\\server\\share\\...)"));
    return finish(core::kExitBadCommandLine);
  }
  const run::SetupLock lock;
  if (!lock.Held()) {
    app.ShowMessage(run::kAnotherSetupRunning);
    return finish(core::kExitAlreadyRunning);
  }
  if (attended) {
    if (!app.AskYesNo("Remove Tarnwick from " + destination +
                      " ?\r\rThe files setup installed there and its shortcuts are removed; files and folders "
                      "of your own are kept.")) {
      log.Line("Nothing was removed.");
      return finish(core::kExitCancelled);
    }
    app.quiet = true;
  }

  const run::ShortcutFolders folders =
      switches.allUsers ? run::AllUsersShortcutFolders() : run::UserShortcutFolders();
  const run::TaskReport report = [&app](const std::string& message) { app.ShowMessage(message); };
  const std::function<int(run::RunSink&)> runJob = [&](run::RunSink& sink) {
    if (switches.uninstall) {
      return run::RunUninstall(run::UninstallJob{SourceDir, destination, folders}, sink, report);
    }
    run::UnattendedJob job;
    job.sourceDir = SourceDir;
    job.destination = destination;
    job.mode = mode;
    job.tasks = switches.TasksFor(mode == run::SetupMode::Update);
    job.folders = folders;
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
      code = Form1->ShowRun(destination, log, runJob);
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
    const utils::SysResult opened = log.Open(*switches.log);
    if (!opened) {
      app.ShowMessage("The log file " + *switches.log + " cannot be written.\r" + utils::SysErrorText(opened.code));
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
    tk::ComInit com;
    app::globals::Initialize();
    const std::vector<std::string> args = app::globals::CommandLineArgs();
    const core::SwitchParse parse = core::ParseSwitches(args);
    tk::TApplication& app = tk::Application();
    // Outlives the windows, which write to it, and every message box, which it records.
    run::RunLog log;
    try {
      app.Initialize();
      if (parse.switches.help) {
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
