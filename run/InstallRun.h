// The install run: carries out setup.ini against a destination, one logged item at a time, for the main
// window and the unattended start alike.
#pragma once

#include <optional>
#include <string>

#include "core/Checksums.h"
#include "core/Destination.h"
#include "core/Error.h"
#include "core/SetupCodes.h"
#include "run/RunSink.h"
#include "run/SetupManifest.h"

namespace run {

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
class InstallRun {
 public:
  // sourceDir ends with a backslash; mode is Install or Update; manifest is setup.ini as the start read
  // it, and outlives the run.
  InstallRun(const std::string& sourceDir, const core::Destination& destination, core::RunMode mode,
             const SetupManifest& manifest);
  InstallRun(const InstallRun&) = delete;
  InstallRun& operator=(const InstallRun&) = delete;

  // Creates the listed directories and copies the listed files, reporting each item to sink, and ends
  // with the line "Done". Nothing is written, made or replaced through a link below the destination: such
  // an item ends in "Error". True when every item succeeded and the manifest held as many file items as
  // its count says. Throws InOutError when the manifest could not be read and core::ManifestError when its
  // count is not a number; the sink then has no "Done".
  bool Execute(RunSink& sink);

 private:
  std::string sourceDir_;
  core::Destination destination_;
  core::RunMode mode_;
  const SetupManifest& manifest_;
  std::optional<core::ChecksumFile> checksums_;
};

}  // namespace run
