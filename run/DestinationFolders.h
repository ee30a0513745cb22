// The folders below a destination, each opened once a run by its handle, relative to its parent's, and
// held while the run works in it: what a run writes, makes or removes lands in the folder it checked.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Destination.h"
#include "utils/HeldFolder.h"
#include "utils/Result.h"

namespace run {

// The code a folder item or a file's folder fails with when a link lies on its way.
constexpr unsigned long kLinkOnTheWay = utils::kLinkOnTheWay;

// Whoever can write to the destination could put a junction or a symbolic link below it, before the run
// or while it goes on, and a run as the system account would then write or delete wherever it points. So
// the destination is opened once (it may be a link itself: it is what the user named) and every folder
// below it relative to its parent's handle, refusing a link at each step, and held without delete
// sharing while the run lasts. A folder is asked about once per run (a manifest lists many files per
// folder); at its end Moved() tells which of them is no longer where it was.
class DestinationFolders {
 public:
  enum class State { Ready, Missing, Link };

  explicit DestinationFolders(const core::Destination& destination);
  ~DestinationFolders();
  DestinationFolders(const DestinationFolders&) = delete;
  DestinationFolders& operator=(const DestinationFolders&) = delete;

  // Whether the folder (relative; empty for the destination itself; '/' taken as '\') exists with no link
  // on its way, opening and holding it and every folder above it, making nothing. Missing also for a file
  // where a folder would be.
  State Check(const std::string& relative);

  // Makes the folder where it is missing, each level relative to the one above it, never through a link
  // (kLinkOnTheWay then, and nothing is made below the link); the destination itself is made by its path
  // when it is missing.
  utils::SysResult Ensure(const std::string& relative);

  // The held folder, once Check or Ensure found it ready; null otherwise.
  const utils::HeldFolder* Folder(const std::string& relative) const;

  // Lets go of the folder and every one held below it, before it is removed.
  void Release(const std::string& relative);

  // The folders held that are no longer where they were (renamed away, replaced by another or a link),
  // each checked by handle against its parent; relative, outermost first; "" for the destination itself.
  std::vector<std::string> Moved() const;

 private:
  struct Level;
  // The folder's key: its relative path without a trailing backslash, in the case the file system ignores.
  static std::string Key(const std::string& relative);
  const Level* Find(const std::string& key) const;
  // The folder's relative path as the run was given it.
  std::string Shown(const std::string& key) const;
  utils::SysResult OpenRoot();
  // Opens (or makes) the level below parent.
  utils::SysResult OpenLevel(const std::string& parentKey, const std::string& level, bool create);

  core::Destination destination_;
  std::map<std::string, std::unique_ptr<Level>> held_;  // by key; "" is the destination itself
};

}  // namespace run
