// The install run: carries out setup.ini against a destination, one logged item at a time, for the main
// window and the unattended start alike.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Checksums.h"
#include "core/Destination.h"
#include "core/Error.h"
#include "core/SetupCodes.h"
#include "run/Journal.h"
#include "run/RunSink.h"
#include "run/SetupManifest.h"
#include "utils/Files.h"

namespace run {

class DestinationFolders;

// setup.sha256 cannot be read or has a malformed line: the run stops before anything is touched.
class ChecksumFileError : public core::Error {
 public:
  using core::Error::Error;
};

// One install or update run of the manifest. Constructing it reads sourceDir + "setup.sha256" when the
// distribution has one (throws ChecksumFileError when it cannot be read or has a malformed line); Execute
// carries it out. With checksums, every file is hashed as it is copied: one that setup.sha256 does not
// list, or whose bytes differ, is not installed (an old file stays) and ends in "Error", with the reason on
// the next line.
//
// Before the run changes anything in the destination it writes there, in one write, the journal of what
// it is about to do: the folders it makes, the files it creates, and for each file it replaces the two
// names beside it that its new bytes and its old ones take meanwhile. A replaced file's old bytes are
// renamed aside, not copied, and stay until the run is over; then they go and the journal with them.
// Whatever stops the run before (a kill, a crash, a failure of the whole), the journal lets the next
// start undo it (Recover).
class InstallRun {
 public:
  // How the run ends a failure. Window: an item that fails ends in "Error" and the run goes on, keeping
  // what it did. AllOrNothing (an unattended run): the run first checks the destination's drive has room
  // for every new byte, stops at the first item that fails and undoes everything it did; a file in use is
  // replaced when Windows restarts.
  enum class Failures { Window, AllOrNothing };

  // sourceDir ends with a backslash; mode is Install or Update; manifest is setup.ini as the start read
  // it, and outlives the run.
  InstallRun(const std::string& sourceDir, const core::Destination& destination, core::RunMode mode,
             const SetupManifest& manifest, Failures failures = Failures::Window);
  ~InstallRun();
  InstallRun(const InstallRun&) = delete;
  InstallRun& operator=(const InstallRun&) = delete;

  // What an all-or-nothing run does once every item succeeded and before it keeps them: the completion
  // tasks. False: the run is undone.
  using BeforeKeeping = std::function<bool(RunSink& sink)>;

  // Creates the listed directories and copies the listed files, reporting each item to sink, and ends
  // with the line "Done". Nothing is written, made or replaced through a link below the destination: such
  // an item ends in "Error". True when every item succeeded (and, all or nothing, beforeKeeping too, and
  // what the run did is kept) and the manifest held as many file items as its count says. Throws
  // InOutError when the manifest could not be read and core::ManifestError when its count is not a
  // number; the sink then has no "Done".
  bool Execute(RunSink& sink, const BeforeKeeping& beforeKeeping = nullptr);

  // After a run that kept what it did: some of it waits for Windows to restart (a file in use replaced
  // then, an old one removed then).
  bool RestartNeeded() const { return restartNeeded_; }

 private:
  struct Plan;
  struct Aside;
  // What the journal records before the run changes anything, learnt from one listing per folder.
  std::unique_ptr<Plan> MakePlan();
  // The new bytes of a file that is there: written beside it, then the old file renamed aside and the
  // new one given its name.
  utils::SysResult Replace(const utils::HeldFolder& held, const std::string& folder, const std::string& name,
                           const std::string& relative, const std::string& source, const std::string* expected,
                           const std::string& aside, const std::string& temp, RunSink& sink);
  // The run is whole: the old bytes go, and the journal with them.
  bool Keep(RunSink& sink);
  // How a copy not yet complete is guarded: by the journal, which records it before it is made, when there
  // is one.
  utils::Unfinished Guard() const { return journal_.Open() ? utils::Unfinished::Journaled : utils::Unfinished::Marked; }
  // Closes the old files' handles kept for their removal (the system lets a process hold only so many).
  void LetGoOfAsides();
  // Everything the run did is undone, by its journal, as a start would undo it after a kill.
  bool Undo(RunSink& sink);

  std::string sourceDir_;
  core::Destination destination_;
  core::RunMode mode_;
  const SetupManifest& manifest_;
  Failures failures_;
  std::optional<core::ChecksumFile> checksums_;
  std::unique_ptr<DestinationFolders> folders_;
  RunJournal journal_;
  std::vector<Aside> asides_;
  bool restartNeeded_ = false;
};

}  // namespace run
