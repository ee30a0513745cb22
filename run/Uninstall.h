// Uninstall: removes exactly what the manifest installed, and the shortcuts made for it, nothing else.
#pragma once

#include <string>

#include "core/Destination.h"
#include "run/RunSink.h"
#include "run/SetupManifest.h"
#include "run/Tasks.h"

namespace run {

// One removal run of what the manifest installed.
class UninstallRun {
 public:
  // manifest: setup.ini as the start read it; it outlives the run.
  UninstallRun(const std::string& sourceDir, const core::Destination& destination, const SetupManifest& manifest);
  UninstallRun(const UninstallRun&) = delete;
  UninstallRun& operator=(const UninstallRun&) = delete;

  // In this order, one logged line each: the desktop shortcut and the program group's shortcuts in folders
  // (each only when it opens something inside the destination), then the group folder when empty; every
  // file item of the manifest, each only when it holds the same bytes as the distribution's copy (any
  // other file of the name is "Kept"); the folders of the directory items and of the file items with every
  // folder above them up to the destination, deepest first, each only when empty; the destination itself
  // when empty; then "Done". Nothing the manifest does not name is deleted: no wildcards, nothing
  // recursive, nothing through a link below the destination ("Kept", and the run is not clean).
  // True when nothing ended in "Error" and nothing was kept behind a link. Throws InOutError for a manifest
  // that could not be read and core::ManifestError for a count that is not a number, and a manifest with
  // fewer file items than its count removes nothing (its line ends in "Error"): all before anything is
  // touched. Needs COM on the calling thread
  // (the shortcuts are read); throws ShellLinkError when the shell cannot read them at all.
  bool Execute(RunSink& sink, const ShortcutFolders& folders);

 private:
  std::string sourceDir_;
  core::Destination destination_;
  const SetupManifest& manifest_;
};

}  // namespace run
