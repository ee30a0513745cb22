// The folders below a destination, opened by handle relative to their parents and held while a run lasts.
#include "run/DestinationFolders.h"

#include <algorithm>

#include "core/PathText.h"
#include "utils/Files.h"

namespace run {

struct DestinationFolders::Level {
  std::string name;    // its own name as the manifest spells it ("" for the destination)
  std::string parent;  // the key of the folder it lies in
  utils::HeldFolder folder;
};

DestinationFolders::DestinationFolders(const core::Destination& destination) : destination_(destination) {}

DestinationFolders::~DestinationFolders() = default;

std::string DestinationFolders::Key(const std::string& relative) {
  std::string key = relative;
  std::replace(key.begin(), key.end(), '/', '\\');
  return utils::FoldedPath(core::WithoutTrailingBackslashes(key));
}

const DestinationFolders::Level* DestinationFolders::Find(const std::string& key) const {
  const auto found = held_.find(key);
  return found == held_.end() ? nullptr : found->second.get();
}

utils::SysResult DestinationFolders::OpenRoot() {
  if (Find("")) return {};
  // The destination as the user named it, link or not.
  const std::string& path = destination_.Path();
  utils::SysValue<utils::HeldFolder> root =
      utils::HeldFolder::Open(destination_.IsRoot() ? path : core::WithoutTrailingBackslashes(path));
  if (!root) return root;
  auto level = std::make_unique<Level>();
  level->folder = std::move(root.value);
  held_[""] = std::move(level);
  return {};
}

utils::SysResult DestinationFolders::OpenLevel(const std::string& parentKey, const std::string& level, bool create) {
  const Level* parent = Find(parentKey);
  if (!parent) return utils::SysFailure(ERROR_PATH_NOT_FOUND);
  const std::size_t slash = level.rfind('\\');
  const std::string name = slash == std::string::npos ? level : level.substr(slash + 1);
  utils::SysValue<utils::HeldFolder> child = parent->folder.Child(name, create);
  if (!child) return child;
  auto held = std::make_unique<Level>();
  held->name = name;
  held->parent = parentKey;
  held->folder = std::move(child.value);
  held_[Key(level)] = std::move(held);
  return {};
}

namespace {

// The relative folder path with '\' between its names and none at its end.
std::string Normal(std::string relative) {
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return core::WithoutTrailingBackslashes(relative);
}

}  // namespace

DestinationFolders::State DestinationFolders::Check(const std::string& given) {
  const std::string relative = Normal(given);
  const std::string key = Key(relative);
  if (Find(key)) return State::Ready;
  if (!OpenRoot()) return State::Missing;
  std::string parentKey;
  // Outermost first: a link anywhere on the way leads the rest of the path elsewhere.
  for (const std::string& level : core::FolderLevels(relative)) {
    const std::string levelKey = Key(level);
    if (!Find(levelKey)) {
      const utils::SysResult opened = OpenLevel(parentKey, level, false);
      if (opened.code == kLinkOnTheWay) return State::Link;
      if (!opened) return State::Missing;
    }
    parentKey = levelKey;
  }
  return State::Ready;
}

utils::SysResult DestinationFolders::Ensure(const std::string& given) {
  const std::string relative = Normal(given);
  if (!Find("")) {
    if (!OpenRoot()) {
      // A destination that is not there yet is made by its path, as the user named it: everything above it
      // is outside what the run owns.
      const utils::SysResult made = utils::MakeDirPath(destination_.Path());
      if (!made) return made;
      if (const utils::SysResult opened = OpenRoot(); !opened) return opened;
    }
  }
  std::string parentKey;
  for (const std::string& level : core::FolderLevels(relative)) {
    const std::string levelKey = Key(level);
    if (!Find(levelKey)) {
      if (const utils::SysResult opened = OpenLevel(parentKey, level, true); !opened) return opened;
    }
    parentKey = levelKey;
  }
  return {};
}

const utils::HeldFolder* DestinationFolders::Folder(const std::string& relative) const {
  const Level* level = Find(Key(relative));
  return level ? &level->folder : nullptr;
}

void DestinationFolders::Release(const std::string& relative) {
  const std::string key = Key(relative);
  for (auto it = held_.begin(); it != held_.end();) {
    const bool below = it->first == key || (key.empty() ? true : it->first.compare(0, key.size() + 1, key + "\\") == 0);
    it = below ? held_.erase(it) : std::next(it);
  }
}

std::string DestinationFolders::Shown(const std::string& key) const {
  const Level* level = Find(key);
  if (!level || key.empty()) return std::string();
  const std::string above = Shown(level->parent);
  return above.empty() ? level->name : above + "\\" + level->name;
}

std::vector<std::string> DestinationFolders::Moved() const {
  std::vector<std::string> moved;
  for (const auto& [key, level] : held_) {
    if (key.empty()) {
      // The destination by its path again, link or not: still the folder the run held?
      const std::string& path = destination_.Path();
      const utils::SysValue<utils::HeldFolder> now =
          utils::HeldFolder::Open(destination_.IsRoot() ? path : core::WithoutTrailingBackslashes(path));
      if (!now || now.value.Identity() != level->folder.Identity()) moved.push_back(std::string());
      continue;
    }
    const Level* parent = Find(level->parent);
    if (!parent || !parent->folder.StillHolds(level->name, level->folder)) moved.push_back(Shown(key));
  }
  return moved;
}

}  // namespace run
