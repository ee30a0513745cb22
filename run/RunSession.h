// One run as both starts carry it out (the window's Install and Update buttons, the command line): the
// destination checked, the one-setup mark, the install, update or uninstall run, then either the warning
// or the completion tasks, ending in an exit code.
#pragma once

#include <functional>
#include <string>

#include "core/Destination.h"
#include "core/SetupCodes.h"
#include "run/Messages.h"
#include "run/RunSink.h"
#include "run/SetupLock.h"
#include "run/SetupManifest.h"
#include "run/Tasks.h"

namespace run {

// What the two starts tell a session apart by.
class SessionClient {
 public:
  virtual ~SessionClient() = default;
  // Why the destination is refused, in this start's words (the session shows it).
  virtual std::string DestinationRefused(const core::DestinationCheck& destination) = 0;
  // Asked once the destination and the mark are settled, before anything is touched; false: nothing is
  // done, and the session ends as cancelled.
  virtual bool Confirm(core::RunMode mode, const core::Destination& destination) = 0;
  // Carries out run, handing it the sink that shows and records its lines (the window's log and bar, the
  // log file); returns run's result.
  virtual bool Perform(core::RunMode mode, const core::Destination& destination,
                       const std::function<bool(RunSink&)>& run) = 0;
  // After a clean install or update: chooses the completion tasks (the dialog's boxes, /TASKS) and carries
  // them out through tasks; true when every one succeeded.
  virtual bool Complete(core::RunMode mode, const core::Destination& destination, const CompletionTasks& tasks) = 0;
};

struct SessionRequest {
  std::string sourceDir;  // the distribution, ending with a backslash
  const SetupManifest* manifest = nullptr;  // setup.ini as the start read it (readable or not)
  core::RunMode mode = core::RunMode::Install;
  core::DestinationCheck destination;  // run::MakeDestination for this manifest and mode
  ShortcutFolders folders;  // where the tasks put their shortcuts and the uninstall looks for them
  // An unattended install or update: all or nothing. It checks for room first, stops at the first item that
  // fails and undoes everything it did (the tasks' shortcuts too), and a file in use is replaced at the
  // next restart (kExitRestartNeeded). Otherwise, as the window does it: a failed item is told and the run
  // goes on.
  bool allOrNothing = false;
};

struct SessionEnd {
  // core::kExitOk, kExitRestartNeeded, kExitFailure, kExitBadCommandLine, kExitAlreadyRunning,
  // kExitCancelled
  int exitCode = 0;
  bool ran = false;    // the run itself was carried out to its end
  bool clean = false;  // ... and every item succeeded (the tasks may still have failed)
};

class RunSession {
 public:
  // Takes the one-setup mark: a start that opens a log file takes it before, so that a second start with
  // the same log file still ends as "another setup is running".
  explicit RunSession(Messages& messages) : messages_(messages) {}
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  bool MarkHeld() const { return lock_.Held(); }

  // Carries out the request: first, inside the run's lines, the undo of a run into the same destination
  // that a kill or a crash interrupted (one that cannot be finished fails this one before it changes
  // anything); every message (a refused destination, another setup running, a manifest that
  // cannot be read, the warning after errors, a failed task) goes to messages, and an error that escapes
  // the run is caught here and told the same way. Runs once.
  SessionEnd Run(const SessionRequest& request, SessionClient& client);

 private:
  Messages& messages_;
  const SetupLock lock_;
};

}  // namespace run
