// Uninstall: removes exactly what the manifest installed, and the shortcuts made for it, nothing else.
#include "run/Uninstall.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/PathText.h"
#include "run/DestinationFolders.h"
#include "utils/Files.h"
#include "utils/HeldFolder.h"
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

// True when path (a shortcut's target) lies inside folder (ending with a backslash), after "." and ".."
// in it are resolved: a shortcut that opens anything else is not ours, whatever its name.
bool LiesInside(const std::string& path, const std::string& folder) {
  char full[MAX_PATH * 4];
  const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
  if (length == 0 || length >= sizeof(full)) return false;
  const std::string resolved(full, length);
  return resolved.size() > folder.size() && utils::FoldedPath(resolved.substr(0, folder.size())) == utils::FoldedPath(folder);
}

// The folders below the destination that a run made or may have made, without a trailing backslash: each
// one named and every one above it. Kept once each (the file system ignores case), in manifest order.
class FolderList {
 public:
  void AddWithParents(const std::string& relative) {
    std::string path = core::WithoutTrailingBackslashes(relative);
    while (!path.empty()) {
      // Every file item comes here. A folder seen before came with every folder above it: stop there.
      if (!folded_.insert(utils::FoldedPath(path)).second) break;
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

UninstallRun::UninstallRun(const std::string& sourceDir, const core::Destination& destination,
                           const SetupManifest& manifest)
    : sourceDir_(sourceDir), destination_(destination), manifest_(manifest) {}

bool UninstallRun::Execute(RunSink& sink, const ShortcutFolders& folders) {
  bool clean = true;
  const auto outcome = [&](Removal removal) {
    if (removal == Removal::Failed) clean = false;
    sink.ItemEnds(OutcomeOf(removal));
  };
  // Something that is not the installer's, left where it is because removing it would reach through a
  // link: nothing is wrong with the run's own items, but what was asked for is not done.
  const auto keptBehindLink = [&] {
    clean = false;
    sink.ItemEnds(Outcome::Kept);
  };
  // How an empty folder's removal ended: one that still holds something is kept, one already gone is absent.
  const auto folderRemoval = [&](const utils::SysResult& removed) {
    if (removed.code == kLinkOnTheWay) {
      keptBehindLink();
    } else if (removed.code == ERROR_DIR_NOT_EMPTY) {
      outcome(Removal::Kept);
    } else if (removed.code == ERROR_FILE_NOT_FOUND || removed.code == ERROR_PATH_NOT_FOUND) {
      outcome(Removal::Absent);
    } else {
      outcome(removed ? Removal::Removed : Removal::Failed);
    }
  };
  const std::string& destination = destination_.Path();
  // The whole manifest is looked at before anything is touched: one that cannot be read or whose count is
  // no number stops the run here, and one shorter than its count (cut short in copying) removes nothing.
  manifest_.ThrowIfUnusable();
  const core::Manifest& manifest = manifest_.Parsed();
  // The bar shows its range from the start, the shortcuts' time included (the pass sets the same again).
  sink.ProgressMax(std::max<std::int32_t>(manifest.Count(), 0));
  if (manifest.FileItems() < manifest.Count()) {
    sink.ManifestShort(manifest.Count(), manifest.FileItems());
    clean = false;
    sink.NothingRemoved();
    sink.RunEnds();
    return false;
  }

  // The shortcut folders, held: each shortcut is read and removed by its folder's handle, and the group
  // folder removed relative to the Start menu's.
  const auto hold = [](const std::string& folder) {
    return utils::HeldFolder::Open(core::RootLength(folder) >= folder.size() ? folder
                                                                             : core::WithoutTrailingBackslashes(folder));
  };
  const utils::SysValue<utils::HeldFolder> desktop = folders.desktop.empty()
                                                         ? utils::SysFailure(ERROR_PATH_NOT_FOUND, utils::HeldFolder())
                                                         : hold(folders.desktop);
  const utils::SysValue<utils::HeldFolder> menu = folders.programs.empty()
                                                      ? utils::SysFailure(ERROR_PATH_NOT_FOUND, utils::HeldFolder())
                                                      : hold(folders.programs);
  std::optional<utils::SysValue<utils::HeldFolder>> group;
  const std::string groupFolder = ProgramGroupFolder(folders);
  for (const std::string& file : ShortcutFiles(folders)) {
    sink.LetMessagesThrough();
    sink.ItemStarts(Action::RemoveShortcut, file);
    const std::string name = file.substr(file.rfind('\\') + 1);
    const bool inGroup = !groupFolder.empty() && file.compare(0, groupFolder.size() + 1, groupFolder + "\\") == 0;
    if (inGroup && !group) {
      group = menu ? menu.value.Child(ProgramGroupName(), false) : utils::SysFailure(menu.code, utils::HeldFolder());
    }
    const utils::SysValue<utils::HeldFolder>& in = inGroup ? *group : desktop;
    if (!in) {
      in.code == kLinkOnTheWay ? keptBehindLink() : outcome(Removal::Absent);
      continue;
    }
    DWORD code = ERROR_SUCCESS;
    const platform::FileHandle shortcut = in.value.OpenFile(name, GENERIC_READ | DELETE, FILE_SHARE_READ, &code);
    if (!shortcut) {
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        outcome(Removal::Absent);
      } else if (code == kLinkOnTheWay) {
        keptBehindLink();
      } else {
        outcome(Removal::Kept);  // one it cannot read is not known to be ours
      }
      continue;
    }
    const utils::SysValue<std::string> target = utils::ShortcutTargetOf(shortcut.Get());
    if (!target || !LiesInside(target.value, destination)) {
      outcome(Removal::Kept);  // the user's own, or another program's, under the same name
    } else {
      outcome(utils::DeleteByHandle(shortcut.Get()) ? Removal::Removed : Removal::Failed);
    }
  }
  if (!groupFolder.empty()) {
    sink.ItemStarts(Action::RemoveFolder, groupFolder);
    group.reset();  // let go of it: held, it could not be removed
    if (!menu) {
      outcome(Removal::Absent);
    } else {
      folderRemoval(menu.value.RemoveEmptyChild(ProgramGroupName()));
    }
  }

  DestinationFolders checked(destination_);
  FolderList made;
  std::vector<std::string> refusedFolders;
  ItemActions actions;
  actions.folder = [&](const core::ItemPath& folder) { made.AddWithParents(folder.Folder()); };
  actions.refused = [&](core::ItemKind kind, const std::string& text) {
    if (kind == core::ItemKind::Directory) {
      refusedFolders.push_back(text);
      return;
    }
    sink.ItemStarts(Action::RemoveFile, text);
    outcome(Removal::Failed);
  };
  actions.file = [&](const core::ItemPath& item, core::ItemKind) {
    sink.ItemStarts(Action::RemoveFile, item.Text());
    made.AddWithParents(item.Folder());
    switch (checked.Check(item.Folder())) {
      case DestinationFolders::State::Link: return keptBehindLink();
      case DestinationFolders::State::Missing: return outcome(Removal::Absent);
      case DestinationFolders::State::Ready: break;
    }
    const std::string relative = item.Relative();
    const std::string name = relative.substr(relative.find_last_of('\\') + 1);
    // Only the file setup installed goes: its bytes equal the distribution's copy. Any other file of the
    // name (the user's edited settings, one that was never ours) is kept; one that cannot be read is not
    // known to be either, and stays as an error.
    const utils::SysValue<Removal> removed = utils::RemoveIfSame(*checked.Folder(item.Folder()), name, sourceDir_ + relative);
    if (removed.code == kLinkOnTheWay) return keptBehindLink();
    outcome(removed.value);
  };
  manifest_.ForEachItem(sink, actions);

  for (const std::string& text : refusedFolders) {
    sink.ItemStarts(Action::RemoveFolder, destination + text);
    outcome(Removal::Failed);
  }
  for (const std::string& folder : made.DeepestFirst()) {
    sink.LetMessagesThrough();
    sink.ItemStarts(Action::RemoveFolder, destination + folder);
    const std::size_t slash = folder.rfind('\\');
    const std::string parent = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    const DestinationFolders::State state = checked.Check(parent);
    if (state == DestinationFolders::State::Link) {
      keptBehindLink();
      continue;
    }
    if (state == DestinationFolders::State::Missing) {
      outcome(Removal::Absent);
      continue;
    }
    // Let go of it first: held, it could not be removed, by anybody. Its parent stays held, and the removal
    // goes relative to it, never through a link.
    checked.Release(folder);
    folderRemoval(checked.Folder(parent)->RemoveEmptyChild(folder.substr(slash + 1)));
  }
  // Where the system lets a held folder be renamed meanwhile (Wine does), what was removed from it was
  // not where the run looked: told, and not clean.
  for (const std::string& moved : checked.Moved()) {
    sink.ItemStarts(Action::CheckFolder, moved.empty() ? destination.substr(0, destination.size() - 1) : destination + moved);
    outcome(Removal::Failed);
  }
  checked.Release("");
  const std::string itself = destination.substr(0, destination.size() - 1);
  if (!destination_.IsRoot()) {
    sink.ItemStarts(Action::RemoveFolder, itself);
    // The user named it, link or not; but removing a link would, under some systems, remove what it
    // points to.
    if (utils::KindOfPath(itself) == utils::PathKind::Link) {
      outcome(Removal::Kept);
    } else {
      outcome(utils::RemoveEmptyFolder(itself).value);
    }
  }
  sink.RunEnds();
  return clean;
}

}  // namespace run
