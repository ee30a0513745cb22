// The destination folder as the user typed it or /DIR gave it: checked once, then passed on as one value.
#pragma once

#include <cstddef>
#include <string>

namespace core {

// Why a destination cannot be used.
enum class DestinationFault {
  None,
  Empty,         // nothing but blanks
  NotFull,       // no drive or share: it would be taken from the current folder
  BadCharacter,  // '"', '*', '?', '<', '>', '|', a colon after the drive, or a control character
  DotFolder,     // a "." or ".." folder (or one of dots only): it would name another folder than it shows
  TooLong,       // the manifest's paths would not fit below it
  Root,          // a drive's or a share's root (refused where a run would remove the destination itself)
};

// The longest paths the system's ANSI file calls take: a folder (which leaves room for an 8.3 name) and a
// file, without the terminating NUL.
inline constexpr std::size_t kMaxFolderPath = 247;
inline constexpr std::size_t kMaxFilePath = 259;

class Destination {
 public:
  // Trims blanks and tabs, takes '/' as '\', drops empty folder names ("C:\a\\b" is "C:\a\b") and ends the
  // path with one backslash. Refused texts keep the trimmed text as Path(), for messages.
  static Destination FromText(const std::string& typed);

  bool Ok() const { return fault_ == DestinationFault::None; }
  DestinationFault Fault() const { return fault_; }
  // The full path ending with a backslash (when Ok).
  const std::string& Path() const { return path_; }
  // True for "C:\" and "\\server\share\": nothing above them, and they are never removed.
  bool IsRoot() const;

  // The same destination refused as too long when its path has more than maxLength characters.
  Destination LimitedTo(std::size_t maxLength) const;
  // The same destination refused as a root when it is one.
  Destination NotRoot() const;

 private:
  std::string path_;
  DestinationFault fault_ = DestinationFault::Empty;
};

// The longest destination (with its trailing backslash) under which a relative folder or file path still
// fits the system's limits; 0 when it fits under none.
std::size_t MaxDestinationForFolder(std::size_t relativeLength);
std::size_t MaxDestinationForFile(std::size_t relativeLength);

}  // namespace core
