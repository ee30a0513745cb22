// Uninstall: removes exactly what the manifest installed, and the shortcuts made for it, nothing else.
#include "run/Uninstall.h"

#include <windows.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "core/PathText.h"
#include "run/DestinationFolders.h"
#include "utils/Files.h"
#include "utils/Shell.h"

namespace run {

using utils::Removal;

namespace {

Outcome OutcomeOf(Removal removal) {
  switch (removal) {
    case Removal::Removed: return Outcome::Ok;
    case Removal::Absent: return Outcome::Absent;
    case Removal::Kept: return Outcome::Kept;
    case Removal::Failed: break;
  }
  return Outcome::Error;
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

UninstallRun::UninstallRun(const std::string& sourceDir, const std::string& destination,
                           std::optional<SetupManifest> manifest)
    : sourceDir_(sourceDir),
      destination_(core::WithTrailingBackslash(destination)),
      manifest_(manifest ? std::make_unique<SetupManifest>(std::move(*manifest))
                         : std::make_unique<SetupManifest>(sourceDir)) {}

UninstallRun::~UninstallRun() = default;

bool UninstallRun::Execute(RunSink& sink, const ShortcutFolders& folders) {
  if (!manifest_) throw std::logic_error("an uninstall run is carried out once");
  bool clean = true;
  const auto outcome = [&](Removal removal) {
    if (removal == Removal::Failed) clean = false;
    sink.ItemOutcome(OutcomeOf(removal));
  };
  // Something that is not the installer's, left where it is because removing it would reach through a
  // link: nothing is wrong with the run's own items, but what was asked for is not done.
  const auto keptBehindLink = [&] {
    clean = false;
    sink.ItemOutcome(Outcome::Kept);
  };
  const std::string& destination = destination_;
  // The whole manifest is looked at before anything is touched: a count that is no number stops the run
  // here, and a manifest shorter than its count (cut short in copying) removes nothing at all.
  const ManifestSummary summary = manifest_->Summarize();
  // The bar shows its range from the start, the shortcuts' time included (the pass sets the same again).
  sink.ProgressMax(std::max<std::int32_t>(summary.count, 0));
  if (summary.fileItems < summary.count) {
    sink.ItemBegins(ManifestShortLine(summary.count, summary.fileItems));
    outcome(Removal::Failed);
    sink.ItemBegins("Nothing was removed.");
    manifest_.reset();
    sink.ItemBegins("Done");
    return false;
  }

  for (const std::string& file : ShortcutFiles(folders)) {
    sink.LetMessagesThrough();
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

  DestinationFolders checked(destination);
  FolderList made;
  std::vector<std::string> refusedFolders;
  manifest_->ForEachItem(sink, [&](const RunItem& item) {
    if (item.kind == core::ItemKind::Directory) {
      if (item.refused) {
        refusedFolders.push_back(item.shown);
      } else {
        made.AddWithParents(item.path);
      }
      return;
    }
    sink.ItemBegins("Remove file " + item.shown + " .. ");
    if (item.refused) return outcome(Removal::Failed);
    made.AddWithParents(core::DirectoryPart(item.path));
    const std::string file = destination + item.path;
    const DestinationFolders::State folder = checked.Check(core::DirectoryPart(item.path));
    const utils::PathKind kind =
        folder == DestinationFolders::State::Ready ? utils::KindOfPath(file) : utils::PathKind::Missing;
    if (folder == DestinationFolders::State::Link || kind == utils::PathKind::Link) {
      keptBehindLink();
    } else if (kind == utils::PathKind::File && !utils::SameContents(sourceDir_ + item.path, file)) {
      // Not the file setup installed: the user's edited settings, or a file of the same name that was
      // never ours (a manifest pointed at another folder, or changed since the install).
      outcome(Removal::Kept);
    } else {
      outcome(utils::RemoveNamedFile(file).value);
    }
  });
  manifest_.reset();

  for (const std::string& shown : refusedFolders) {
    sink.ItemBegins("Remove sub-dir \"" + destination + shown + "\" .. ");
    outcome(Removal::Failed);
  }
  for (const std::string& folder : made.DeepestFirst()) {
    sink.LetMessagesThrough();
    sink.ItemBegins("Remove sub-dir \"" + destination + folder + "\" .. ");
    if (checked.Check(folder) == DestinationFolders::State::Link) {
      keptBehindLink();
    } else {
      outcome(utils::RemoveEmptyFolder(destination + folder).value);
    }
  }
  const std::string itself = destination.substr(0, destination.size() - 1);
  if (!IsRoot(itself)) {
    sink.ItemBegins("Remove sub-dir \"" + itself + "\" .. ");
    // The user named it, link or not; but removing a link would, under some systems, remove what it
    // points to.
    if (utils::KindOfPath(itself) == utils::PathKind::Link) {
      outcome(Removal::Kept);
    } else {
      outcome(utils::RemoveEmptyFolder(itself).value);
    }
  }
  sink.ItemBegins("Done");
  return clean;
}

}  // namespace run
