// A run with nobody at the machine: the install run and the chosen tasks, reported as lines, ending in an
// exit code for the deployment tool that started it.
#include "run/Unattended.h"

#include <exception>

#include "core/SetupCodes.h"

namespace run {

int RunUnattended(const UnattendedJob& job, RunSink& sink, const TaskReport& report) {
  try {
    InstallRun run(job.sourceDir, job.destination, job.mode, job.manifest);
    if (!run.Execute(sink)) {
      report(kSetupErrorsWarning);
      return core::kExitFailure;
    }
    return RunTasks(job.tasks, run.Destination(), job.folders, report) ? core::kExitOk : core::kExitFailure;
  } catch (const std::exception& e) {
    // A manifest that cannot be opened or read, a count that is no number, no shell to make shortcuts
    // with: the same text the interactive start shows in its box.
    report(e.what());
    return core::kExitFailure;
  }
}

}  // namespace run
