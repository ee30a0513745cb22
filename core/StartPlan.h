// What a start of setup.exe is to do, from its command line: one plan that the program's entry follows for
// the window and for the command line alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/SetupCodes.h"
#include "core/SetupSwitches.h"

namespace core {

enum class StartKind {
  HelpBox,      // /? or /HELP with a person at the machine: the help in a box, nothing else
  Window,       // the main window, as it always was (with /DIR and /LOG if given)
  CommandLine,  // a run the command line carries out: an unattended install or update, or an uninstall
};

struct StartPlan {
  StartKind kind = StartKind::Window;
  SetupSwitches switches;
  std::string commandLineError;  // the first fault of the switches; only a command-line start refuses it
  RunMode mode = RunMode::Install;  // the command line's run; the window's first (its buttons choose)
  bool quiet = false;      // no box from the first moment: nobody is at the machine to close one
  bool keepOpen = false;   // the tester's "/t": the window stays after a clean run

  // The tasks after a clean run of mode: the /TASKS list, or the mode's default.
  unsigned TasksFor(RunMode runMode) const { return switches.TasksFor(runMode); }
  // The run is shown in the main window (a person at the machine, or /SILENT), not only in the log file.
  bool ShowsWindow() const { return switches.presence != Presence::VerySilent; }
};

// The plan for the arguments after the program name (split by SplitCommandLine).
StartPlan PlanStart(const std::vector<std::string>& args);

}  // namespace core
