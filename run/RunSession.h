// One run as both starts carry it out (the window's Install and Update buttons, the command line): the
// destination checked, the one-setup mark, the install, update or uninstall run, then either the warning
// or the completion tasks, ending in an exit code.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/Destination.h"
#include "run/InstallRun.h"
#include "run/Messages.h"
#include "run/RunSink.h"
#include "run/SetupLock.h"
#include "run/SetupManifest.h"
#include "run/Tasks.h"

namespace run {

enum class RunKind { Install, Update, Uninstall };

// The kind as the log file's header names it: "Install", "Update", "Uninstall".
const char* KindName(RunKind kind);

// What the two starts tell a session apart by.
class SessionClient {
 public:
  virtual ~SessionClient() = default;
  // Why the destination is refused, in this start's words (the session shows it).
  virtual std::string DestinationRefused(const core::Destination& destination, std::size_t maxLength) = 0;
  // Asked once the destination and the mark are settled, before anything is touched; false: nothing is
  // done, and the session ends as cancelled.
  virtual bool Confirm(RunKind kind, const std::string& destination) = 0;
  // Carries out run, handing it the sink that shows and records its lines (the window's log and bar, the
  // log file); returns run's result.
  virtual bool Perform(RunKind kind, const std::string& destination, const std::function<bool(RunSink&)>& run) = 0;
  // After a clean install or update: chooses the completion tasks (the dialog's boxes, /TASKS) and carries
  // them out through tasks; true when every one succeeded.
  virtual bool Complete(SetupMode mode, const std::string& destination, const CompletionTasks& tasks) = 0;
};

struct SessionRequest {
  std::string sourceDir;          // the distribution, ending with a backslash
  core::Destination destination;  // as run::MakeDestination made it from what the user typed or passed
  RunKind kind = RunKind::Install;
  ShortcutFolders folders;  // where the tasks put their shortcuts and the uninstall looks for them
  std::optional<SetupManifest> manifest;  // setup.ini as the start read it; none: the session reads it
};

struct SessionEnd {
  int exitCode = 0;    // core::kExitOk, kExitFailure, kExitBadCommandLine, kExitAlreadyRunning, kExitCancelled
  bool ran = false;    // the run itself was carried out to its end
  bool clean = false;  // ... and every item succeeded (the tasks may still have failed)
};

// The longest destination every item of the manifest fits below; the system's limit when it cannot be
// read or its count is no number (the run says so then).
std::size_t MaxDestinationOf(const std::optional<SetupManifest>& manifest);

// The destination a run of kind may use: within maxLength, and for an uninstall (which removes its
// destination when it is left empty) never a drive's or a share's root.
core::Destination UsableDestination(const core::Destination& destination, RunKind kind, std::size_t maxLength);

class RunSession {
 public:
  // Takes the one-setup mark: a start that opens a log file takes it before, so that a second start with
  // the same log file still ends as "another setup is running".
  explicit RunSession(Messages& messages) : messages_(messages) {}
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  bool MarkHeld() const { return lock_.Held(); }

  // Carries out the request: every message (a refused destination, another setup running, a manifest that
  // cannot be read, the warning after errors, a failed task) goes to messages, and an error that escapes
  // the run is caught here and told the same way. Runs once.
  SessionEnd Run(SessionRequest request, SessionClient& client);

 private:
  Messages& messages_;
  const SetupLock lock_;
};

}  // namespace run
