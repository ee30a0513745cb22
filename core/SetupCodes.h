// What a start ends with (its exit code) and what may follow a clean run (the tasks), shared by the
// command line, the runs and the windows.
#pragma once

namespace core {

// Exit codes: the values the system's own installer service uses, so deployment tools read them alike.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1603;
constexpr int kExitBadCommandLine = 87;
constexpr int kExitAlreadyRunning = 1618;
constexpr int kExitCancelled = 1602;  // the user answered No
constexpr int kExitRestartNeeded = 3010;  // whole, once Windows restarts (a file in use waits for it)

// What a run does: the Install and Update buttons (their values are the ones the completion step and the
// log know them by), and the uninstall of the command line.
enum class RunMode { Install = 0, Update = 1, Uninstall = 2 };

// The mode as the log file's header names it: "Install", "Update", "Uninstall".
inline const char* RunModeName(RunMode mode) {
  switch (mode) {
    case RunMode::Install: return "Install";
    case RunMode::Update: return "Update";
    case RunMode::Uninstall: return "Uninstall";
  }
  return "Install";
}

// What to do after a clean run; a bit set.
enum Task : unsigned { kTaskDesktopIcon = 1, kTaskProgramGroup = 2, kTaskRunProgram = 4 };

}  // namespace core
