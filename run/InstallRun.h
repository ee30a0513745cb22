// The install run: carries out setup.ini against a destination, one logged item at a time, for the main
// window and the unattended start alike.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/Checksums.h"
#include "core/Manifest.h"
#include "run/RunSink.h"
#include "run/SetupManifest.h"

namespace run {

enum class SetupMode { Install = 0, Update = 1 };

// The warning after a run with errors; \r puts "See log" on a line of its own.
inline constexpr const char* kSetupErrorsWarning = "Warning : during setup was some errors !\rSee log";
// Why a destination cannot be used; a run needs a full path (core::IsAbsoluteDestination).
inline constexpr const char* kEmptyDestinationMessage =
    "Please enter the destination path, for example C:\\Program Files\\Tarnwick.";
inline constexpr const char* kRelativeDestinationMessage =
    "The destination path must start with a drive (C:\\) or a network share (\\\\server\\share\\), for example "
    "C:\\Program Files\\Tarnwick.";

// What the log says on the line after a file item that setup.sha256 kept from being installed.
inline constexpr const char* kNotListedLine = "setup.sha256 does not list this file: it was not installed.";
inline constexpr const char* kChecksumDiffersLine =
    "The file differs from its checksum in setup.sha256 (damaged or replaced): it was not installed.";

// setup.sha256 cannot be read or has a malformed line: the run stops before anything is touched.
class ChecksumFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One run of the manifest. Constructing it reads sourceDir + "setup.ini" whole and closes it (throws
// InOutError when it cannot be opened or read), and sourceDir + "setup.sha256" when the distribution has
// one (throws ChecksumFileError when it cannot be read or has a malformed line); Execute carries it out.
// With checksums, every file is hashed as it is copied: one that setup.sha256 does not list, or whose bytes
// differ, is not installed (an old file stays) and ends in "Error", with the reason on the next line.
class InstallRun {
 public:
  // sourceDir ends with a backslash; destination is a full path (drive or network share), with or without
  // its trailing backslash, without blanks around it.
  // manifest: setup.ini as the start already read and checked it; without it the run reads it itself.
  InstallRun(const std::string& sourceDir, const std::string& destination, SetupMode mode,
             std::optional<SetupManifest> manifest = std::nullopt);
  ~InstallRun();
  InstallRun(const InstallRun&) = delete;
  InstallRun& operator=(const InstallRun&) = delete;

  // The destination as the run uses it: ending with a backslash.
  const std::string& Destination() const { return destination_; }

  // Creates the listed directories and copies the listed files, reporting each item to sink, and ends
  // with the line "Done". Nothing is written, made or replaced through a link below the destination: such
  // an item ends in "Error". True when every item succeeded and the
  // manifest held as many file items as its count says. Throws InOutError when the manifest cannot be
  // read and core::ManifestError when its count is not a number; the sink then has no "Done". Runs once.
  bool Execute(RunSink& sink);

 private:
  std::string sourceDir_;
  std::string destination_;
  SetupMode mode_;
  std::unique_ptr<SetupManifest> manifest_;
  std::optional<core::ChecksumFile> checksums_;
};

}  // namespace run
