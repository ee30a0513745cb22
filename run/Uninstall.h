// Uninstall: removes exactly what the manifest installed, and the shortcuts made for it, nothing else.
#pragma once

#include <memory>
#include <string>

#include "core/Manifest.h"
#include "run/InstallRun.h"
#include "run/Tasks.h"

namespace run {

// One removal run. Constructing it opens sourceDir + "setup.ini" (throws InOutError when it cannot be
// opened); Execute reads and undoes it.
class UninstallRun {
 public:
  // destination: a full path, with or without its trailing backslash, without blanks around it.
  UninstallRun(const std::string& sourceDir, const std::string& destination);
  ~UninstallRun();
  UninstallRun(const UninstallRun&) = delete;
  UninstallRun& operator=(const UninstallRun&) = delete;

  const std::string& Destination() const { return destination_; }  // ending with a backslash

  // In this order, one logged line each: the desktop shortcut and the program group's shortcuts in folders
  // (each only when it opens something inside the destination), then the group folder when empty; every
  // file item of the manifest; the folders of the directory items and of the file items with every folder
  // above them up to the destination, deepest first, each only when empty; the destination itself when
  // empty; then "Done". Nothing the manifest does not name is deleted: no wildcards, nothing recursive.
  // True when nothing ended in "Error". Throws InOutError / core::ManifestError as the install run does;
  // a count that is not a number throws before anything is touched. Needs COM on the calling thread
  // (the shortcuts are read); throws ShellLinkError when the shell cannot read them at all.
  bool Execute(RunSink& sink, const ShortcutFolders& folders);

 private:
  std::string destination_;
  std::unique_ptr<core::ByteSource> manifest_;
};

struct UninstallJob {
  std::string sourceDir;    // ending with a backslash
  std::string destination;  // a full path
  ShortcutFolders folders;
};

// Carries out the job for a start with nobody to answer a box: the run's lines go to sink, what would
// have been a box (a manifest that cannot be read) to report. Returns core::kExitOk when nothing ended in
// "Error", core::kExitFailure otherwise.
int RunUninstall(const UninstallJob& job, RunSink& sink, const TaskReport& report);

}  // namespace run
