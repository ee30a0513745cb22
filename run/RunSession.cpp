// One run as both starts carry it out: checks, the one-setup mark, the run, then the warning or the tasks.
#include "run/RunSession.h"

#include <exception>

#include "core/Error.h"
#include "core/Texts.h"
#include "run/InstallRun.h"
#include "run/Journal.h"
#include "run/Uninstall.h"

namespace run {

SessionEnd RunSession::Run(const SessionRequest& request, SessionClient& client) {
  if (!request.manifest) throw core::Error("a run session needs the manifest the start read");
  SessionEnd end;
  end.exitCode = core::kExitFailure;
  // A relative path would be taken from the current folder (the distribution itself); "..", wildcards or
  // a line break would name another folder than the one shown; too long, the run would make some folders
  // and then fail.
  if (!request.destination.Ok()) {
    messages_.Show(client.DestinationRefused(request.destination));
    end.exitCode = core::kExitBadCommandLine;
    return end;
  }
  const core::Destination& destination = request.destination.Value();
  if (!lock_.Held()) {
    // Only a setup that holds the mark is "another setup running"; without any mark a second one could
    // not be kept out, so this one stops too, as a failure.
    const bool other = lock_.State() == LockState::OtherSetup;
    messages_.Show(other ? core::text::kAnotherSetupRunning : core::text::kSetupMarkUnusable);
    end.exitCode = other ? core::kExitAlreadyRunning : core::kExitFailure;
    return end;
  }
  if (!client.Confirm(request.mode, destination)) {
    end.exitCode = core::kExitCancelled;
    return end;
  }

  // A manifest that could not be read stops the run before it shows anything; one whose count is no number
  // stops it at the count, as the run reads it.
  if (!request.manifest->Readable()) {
    messages_.Show(request.manifest->ReadError());
    return end;
  }
  // A run interrupted in this destination is undone before anything else happens there; when that
  // cannot be finished, nothing else is done.
  const auto recovered = [&](RunSink& sink) {
    if (Recover(destination, sink) != Recovery::Unfinished) return true;
    sink.RunEnds();
    return false;
  };
  try {
    if (request.mode == core::RunMode::Uninstall) {
      UninstallRun run(request.sourceDir, destination, *request.manifest);
      end.clean = client.Perform(request.mode, destination, [&](RunSink& sink) {
        return recovered(sink) && run.Execute(sink, request.folders);
      });
      end.ran = true;
      end.exitCode = end.clean ? core::kExitOk : core::kExitFailure;
      return end;
    }
    if (request.allOrNothing) {
      InstallRun run(request.sourceDir, destination, request.mode, *request.manifest,
                     InstallRun::Failures::AllOrNothing);
      // The tasks belong to the run: when one fails, what they made goes with the rest.
      TasksMade made;
      bool tasksFailed = false;
      const auto tasks = [&](RunSink& sink) {
        bool done = false;
        try {
          done = client.Complete(request.mode, destination, CompletionTasks(request.folders, messages_, &made));
        } catch (const std::exception& e) {
          messages_.Show(e.what());
        }
        if (!done) {
          tasksFailed = true;
          UndoTasks(made, sink);
        }
        return done;
      };
      end.clean = client.Perform(request.mode, destination,
                                 [&](RunSink& sink) { return recovered(sink) && run.Execute(sink, tasks); });
      end.ran = true;
      if (!end.clean) {
        if (!tasksFailed) messages_.Show(core::text::kSetupErrorsWarning);
        return end;
      }
      end.exitCode = run.RestartNeeded() ? core::kExitRestartNeeded : core::kExitOk;
      return end;
    }
    InstallRun run(request.sourceDir, destination, request.mode, *request.manifest);
    end.clean = client.Perform(request.mode, destination,
                               [&](RunSink& sink) { return recovered(sink) && run.Execute(sink); });
    end.ran = true;
    if (!end.clean) {
      messages_.Show(core::text::kSetupErrorsWarning);
      return end;
    }
    const bool tasksDone = client.Complete(request.mode, destination, CompletionTasks(request.folders, messages_));
    end.exitCode = tasksDone ? core::kExitOk : core::kExitFailure;
  } catch (const std::exception& e) {
    // A manifest that cannot be opened or read, a count that is no number, no shell to make shortcuts
    // with: told as any message, and the session ends as failed.
    messages_.Show(e.what());
    end.exitCode = core::kExitFailure;
    end.clean = false;
  }
  return end;
}

}  // namespace run
