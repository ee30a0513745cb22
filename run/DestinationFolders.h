// The folders below a destination, checked once a run for links before anything is written, made or
// removed in them.
#pragma once

#include <string>
#include <unordered_set>

#include "core/Destination.h"
#include "utils/Result.h"

namespace run {

// The code a folder item or a file's folder fails with when a link lies on its way.
constexpr unsigned long kLinkOnTheWay = 4395;  // ERROR_REPARSE_POINT_ENCOUNTERED

// Whoever can write to the destination could put a junction or a symbolic link below it, and a run as the
// system account would then write or delete wherever it points. A folder is used only when every folder
// from the destination down to it is an ordinary one. The destination itself may be a link: it is what
// the user named. Each folder is asked about once per run (a manifest lists many files per folder).
class DestinationFolders {
 public:
  enum class State { Ready, Missing, Link };

  explicit DestinationFolders(const core::Destination& destination) : destination_(destination.Path()) {}

  // Whether the folder (relative; empty for the destination itself; '/' taken as '\') exists with no link
  // on its way, without making anything. Missing also for a file where a folder would be.
  State Check(const std::string& relative);

  // Makes the folder where it is missing (MakeDirPath), never through a link: kLinkOnTheWay then, and
  // nothing is made.
  utils::SysResult Ensure(const std::string& relative);

  // Forgets every folder, so that each is asked about again (after one vanished during the run).
  void ForgetAll() { ready_.clear(); }

 private:
  std::string destination_;
  std::unordered_set<std::string> ready_;  // relative folders found or made ordinary, as given (no end '\')
};

}  // namespace run
