// One run as both starts carry it out: checks, the one-setup mark, the run, then the warning or the tasks.
#include "run/RunSession.h"

#include <exception>

#include "core/SetupCodes.h"
#include "run/Uninstall.h"

namespace run {

const char* KindName(RunKind kind) {
  switch (kind) {
    case RunKind::Install: return "Install";
    case RunKind::Update: return "Update";
    case RunKind::Uninstall: return "Uninstall";
  }
  return "Install";
}

std::size_t MaxDestinationOf(const std::optional<SetupManifest>& manifest) {
  if (manifest) {
    try {
      return manifest->Summarize().maxDestination;
    } catch (const std::exception&) {
      // A count that is no number: the run says so.
    }
  }
  return core::kMaxFilePath;
}

core::Destination UsableDestination(const core::Destination& destination, RunKind kind, std::size_t maxLength) {
  const core::Destination limited = destination.LimitedTo(maxLength);
  return kind == RunKind::Uninstall ? limited.NotRoot() : limited;
}

SessionEnd RunSession::Run(SessionRequest request, SessionClient& client) {
  SessionEnd end;
  end.exitCode = core::kExitFailure;
  // setup.ini is read before the destination is judged: every path it names must fit below it. One that
  // cannot be read is the run's to report, after the checks.
  if (!request.manifest) {
    try {
      request.manifest.emplace(request.sourceDir);
    } catch (const std::exception&) {
    }
  }
  const std::size_t maxLength = MaxDestinationOf(request.manifest);
  // A relative path would be taken from the current folder (the distribution itself); "..", wildcards or
  // a line break would name another folder than the one shown; too long, the run would make some folders
  // and then fail.
  const core::Destination destination = UsableDestination(request.destination, request.kind, maxLength);
  if (!destination.Ok()) {
    messages_.Show(client.DestinationRefused(destination, maxLength));
    end.exitCode = core::kExitBadCommandLine;
    return end;
  }
  if (!lock_.Held()) {
    // Only a setup that holds the mark is "another setup running"; without any mark a second one could
    // not be kept out, so this one stops too, as a failure.
    const bool other = lock_.State() == LockState::OtherSetup;
    messages_.Show(other ? kAnotherSetupRunning : kSetupMarkUnusable);
    end.exitCode = other ? core::kExitAlreadyRunning : core::kExitFailure;
    return end;
  }
  if (!client.Confirm(request.kind, destination.Path())) {
    end.exitCode = core::kExitCancelled;
    return end;
  }

  try {
    if (request.kind == RunKind::Uninstall) {
      UninstallRun run(request.sourceDir, destination.Path(), std::move(request.manifest));
      end.clean = client.Perform(request.kind, run.Destination(),
                              [&](RunSink& sink) { return run.Execute(sink, request.folders); });
      end.ran = true;
      end.exitCode = end.clean ? core::kExitOk : core::kExitFailure;
      return end;
    }
    const SetupMode mode = request.kind == RunKind::Update ? SetupMode::Update : SetupMode::Install;
    InstallRun run(request.sourceDir, destination.Path(), mode, std::move(request.manifest));
    end.clean = client.Perform(request.kind, run.Destination(), [&](RunSink& sink) { return run.Execute(sink); });
    end.ran = true;
    if (!end.clean) {
      messages_.Show(kSetupErrorsWarning);
      return end;
    }
    const bool tasksDone = client.Complete(mode, run.Destination(), CompletionTasks(request.folders, messages_));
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
