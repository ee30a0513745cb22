// A run with nobody at the machine: the install run and the chosen tasks, reported as lines, ending in an
// exit code for the deployment tool that started it.
#pragma once

#include <optional>
#include <string>

#include "run/InstallRun.h"
#include "run/Tasks.h"

namespace run {

struct UnattendedJob {
  std::string sourceDir;    // ending with a backslash
  std::string destination;  // a full path (core::IsAbsoluteDestination)
  SetupMode mode = SetupMode::Install;
  TaskSet tasks = 0;
  ShortcutFolders folders;
  std::optional<SetupManifest> manifest;  // as the start read it; none: the run reads it
};

// Carries out the job: the run's lines go to sink; what would have been a message box (the warning after
// errors, a manifest that cannot be read, a task that failed) goes to report. The tasks follow only a clean
// run. Returns core::kExitOk when every item and every task succeeded, core::kExitFailure otherwise.
int RunUnattended(const UnattendedJob& job, RunSink& sink, const TaskReport& report);

}  // namespace run
