// The folders below a destination, checked once a run for links before anything is written, made or
// removed in them.
#include "run/DestinationFolders.h"

#include <algorithm>

#include "core/PathText.h"
#include "utils/Files.h"

namespace run {

namespace {

std::string Normal(std::string relative) {
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return core::WithoutTrailingBackslashes(relative);
}

}  // namespace

DestinationFolders::State DestinationFolders::Check(const std::string& relative) {
  const std::string folder = Normal(relative);
  if (ready_.count(folder)) return State::Ready;
  if (folder.empty()) {
    // The destination itself, link or not.
    const std::string itself = core::RootLength(destination_) >= destination_.size()
                                   ? destination_
                                   : core::WithoutTrailingBackslashes(destination_);
    const utils::PathKind kind = utils::KindOfPath(itself);
    if (kind == utils::PathKind::Folder || kind == utils::PathKind::Link) {
      ready_.insert(folder);
      return State::Ready;
    }
    return State::Missing;
  }
  // Outermost first: a link anywhere on the way leads the rest of the path elsewhere.
  for (const std::string& level : core::FolderLevels(folder)) {
    if (ready_.count(level)) continue;
    switch (utils::KindOfPath(destination_ + level)) {
      case utils::PathKind::Folder: ready_.insert(level); break;
      case utils::PathKind::Link: return State::Link;
      case utils::PathKind::File:
      case utils::PathKind::Missing: return State::Missing;
    }
  }
  return State::Ready;
}

utils::SysResult DestinationFolders::Ensure(const std::string& relative) {
  const std::string folder = Normal(relative);
  switch (Check(folder)) {
    case State::Ready: return {};
    case State::Link: return utils::SysFailure(kLinkOnTheWay);
    case State::Missing: break;
  }
  // Every level that exists was found ordinary; what MakeDirPath makes below it is new.
  const utils::SysResult made = utils::MakeDirPath(destination_ + folder);
  if (!made) return made;
  ready_.insert(std::string());
  for (const std::string& level : core::FolderLevels(folder)) ready_.insert(level);
  return {};
}

}  // namespace run
