// Uninstall: removes exactly what the manifest installed, and the shortcuts made for it, nothing else.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Manifest.h"
#include "run/RunSink.h"
#include "run/SetupManifest.h"
#include "run/Tasks.h"

namespace run {

// One removal run. Constructing it reads sourceDir + "setup.ini" whole (throws InOutError when it cannot be
// opened or read); Execute undoes it.
class UninstallRun {
 public:
  // destination: a full path, with or without its trailing backslash, without blanks around it.
  // manifest: setup.ini as the start already read and checked it; without it the run reads it itself.
  UninstallRun(const std::string& sourceDir, const std::string& destination,
               std::optional<SetupManifest> manifest = std::nullopt);
  ~UninstallRun();
  UninstallRun(const UninstallRun&) = delete;
  UninstallRun& operator=(const UninstallRun&) = delete;

  const std::string& Destination() const { return destination_; }  // ending with a backslash

  // In this order, one logged line each: the desktop shortcut and the program group's shortcuts in folders
  // (each only when it opens something inside the destination), then the group folder when empty; every
  // file item of the manifest, each only when it holds the same bytes as the distribution's copy (any
  // other file of the name is "Kept"); the folders of the directory items and of the file items with every
  // folder above them up to the destination, deepest first, each only when empty; the destination itself
  // when empty; then "Done". Nothing the manifest does not name is deleted: no wildcards, nothing
  // recursive, nothing through a link below the destination ("Kept", and the run is not clean).
  // True when nothing ended in "Error" and nothing was kept behind a link. Throws core::ManifestError
  // for a count that is not a number, and a manifest with fewer file items than its count removes
  // nothing (its line ends in "Error"): both before anything is touched. Needs COM on the calling thread
  // (the shortcuts are read); throws ShellLinkError when the shell cannot read them at all.
  bool Execute(RunSink& sink, const ShortcutFolders& folders);

 private:
  std::string sourceDir_;
  std::string destination_;
  std::unique_ptr<SetupManifest> manifest_;
};

}  // namespace run
