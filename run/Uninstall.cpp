// Uninstall: removes exactly what the manifest installed, and the shortcuts made for it, nothing else.
#include "run/Uninstall.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <vector>

#include "core/PathText.h"
#include "core/SetupSwitches.h"
#include "utils/vl_file.h"
#include "utils/vl_shell.h"

namespace run {

using utils::Removal;

namespace {

const char* Outcome(Removal removal) {
  switch (removal) {
    case Removal::Removed: return "Ok";
    case Removal::Absent: return "Absent";
    case Removal::Kept: return "Kept";
    case Removal::Failed: break;
  }
  return "Error";
}

// Upper case in the system's code page, as the file system compares names.
std::string Folded(std::string text) {
  if (!text.empty()) ::CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// True when path (a shortcut's target) lies inside folder (ending with a backslash), after "." and ".."
// in it are resolved: a shortcut that opens anything else is not ours, whatever its name.
bool LiesInside(const std::string& path, const std::string& folder) {
  char full[MAX_PATH * 4];
  const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
  if (length == 0 || length >= sizeof(full)) return false;
  const std::string resolved(full, length);
  return resolved.size() > folder.size() && Folded(resolved.substr(0, folder.size())) == Folded(folder);
}

// A drive's or a share's root ("C:", "\\server\share", without its backslash) is never removed, even when
// the manifest's folders left it empty.
bool IsRoot(const std::string& path) { return core::RootLength(path + '\\') > path.size(); }

// The folders below the destination that a run made or may have made, without a trailing backslash: each
// one named and every one above it. Kept once each (the file system ignores case), in manifest order.
class FolderList {
 public:
  void AddWithParents(const std::string& relative) {
    std::string path = core::WithoutTrailingBackslashes(relative);
    while (!path.empty()) {
      // Every file item comes here. A folder seen before came with every folder above it: stop there.
      if (!folded_.insert(Folded(path)).second) break;
      folders_.push_back(path);
      const std::size_t slash = path.rfind('\\');
      if (slash == std::string::npos) break;
      path.erase(slash);
    }
  }

  // Deepest first, so that a folder is tried after everything the manifest put in it; among folders of
  // the same depth the last made goes first.
  std::vector<std::string> DeepestFirst() const {
    std::vector<std::size_t> depths;
    std::size_t deepest = 0;
    for (const std::string& folder : folders_) {
      depths.push_back(static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '\\')));
      deepest = std::max(deepest, depths.back());
    }
    // A pass per depth: a handful of folders, and no sorting machinery in the program.
    std::vector<std::string> order;
    for (std::size_t depth = deepest + 1; depth-- > 0;) {
      for (std::size_t i = folders_.size(); i-- > 0;) {
        if (depths[i] == depth) order.push_back(folders_[i]);
      }
    }
    return order;
  }

 private:
  std::vector<std::string> folders_;
  std::unordered_set<std::string> folded_;
};

}  // namespace

UninstallRun::UninstallRun(const std::string& sourceDir, const std::string& destination)
    : destination_(core::WithTrailingBackslash(destination)), manifest_(utils::OpenReadOnly(sourceDir + "setup.ini")) {}

UninstallRun::~UninstallRun() = default;

bool UninstallRun::Execute(RunSink& sink, const ShortcutFolders& folders) {
  if (!manifest_) throw std::logic_error("an uninstall run is carried out once");
  bool clean = true;
  const auto outcome = [&](Removal removal) {
    if (removal == Removal::Failed) clean = false;
    sink.ItemOutcome(Outcome(removal));
  };
  const std::string& destination = destination_;
  core::ManifestReader manifest(*manifest_);
  // Read before anything is touched: a manifest whose count is no number stops the run here.
  const std::int32_t count = manifest.ReadCount();
  sink.ProgressMax(std::max<std::int32_t>(count, 0));

  for (const std::string& file : ShortcutFiles(folders)) {
    sink.Breathe();
    sink.ItemBegins("Remove shortcut " + file + " .. ");
    if (!utils::FileExists(file)) {
      outcome(Removal::Absent);
      continue;
    }
    const utils::SysValue<std::string> target = utils::ReadShortcutTarget(file);
    if (!target || !LiesInside(target.value, destination)) {
      outcome(Removal::Kept);  // the user's own, or another program's, under the same name
    } else {
      outcome(utils::RemoveNamedFile(file).value);
    }
  }
  const std::string group = ProgramGroupFolder(folders);
  if (!group.empty()) {
    sink.ItemBegins("Remove sub-dir \"" + group + "\" .. ");
    outcome(utils::RemoveEmptyFolder(group).value);
  }

  FolderList made;
  std::vector<std::string> refusedFolders;
  int counter = 0;
  RunItem item;
  while (NextRunItem(manifest, sink, &item)) {
    if (item.kind == core::ItemKind::Directory) {
      if (item.refused) {
        refusedFolders.push_back(item.shown);
      } else {
        made.AddWithParents(item.path);
      }
      continue;
    }
    sink.ItemBegins("Remove file " + item.shown + " .. ");
    if (item.refused) {
      outcome(Removal::Failed);
    } else {
      outcome(utils::RemoveNamedFile(destination + item.path).value);
      made.AddWithParents(core::DirectoryPart(item.path));
    }
    sink.Progress(++counter);
  }
  if (counter < count) {
    // What the missing lines named stays on the disk.
    sink.ItemBegins(ManifestShortLine(count, counter));
    outcome(Removal::Failed);
  }
  manifest_.reset();

  for (const std::string& shown : refusedFolders) {
    sink.ItemBegins("Remove sub-dir \"" + destination + shown + "\" .. ");
    outcome(Removal::Failed);
  }
  for (const std::string& folder : made.DeepestFirst()) {
    sink.Breathe();
    sink.ItemBegins("Remove sub-dir \"" + destination + folder + "\" .. ");
    outcome(utils::RemoveEmptyFolder(destination + folder).value);
  }
  const std::string itself = destination.substr(0, destination.size() - 1);
  if (!IsRoot(itself)) {
    sink.ItemBegins("Remove sub-dir \"" + itself + "\" .. ");
    outcome(utils::RemoveEmptyFolder(itself).value);
  }
  sink.ItemBegins("Done");
  return clean;
}

int RunUninstall(const UninstallJob& job, RunSink& sink, const TaskReport& report) {
  try {
    UninstallRun run(job.sourceDir, job.destination);
    return run.Execute(sink, job.folders) ? core::kExitOk : core::kExitFailure;
  } catch (const std::exception& e) {
    report(e.what());
    return core::kExitFailure;
  }
}

}  // namespace run
