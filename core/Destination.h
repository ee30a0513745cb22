// The destination folder as the user typed it or /DIR gave it: checked once by one function, then passed
// on as one value.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/SetupCodes.h"

namespace core {

// Why a destination cannot be used.
enum class DestinationFault {
  None,
  Empty,         // nothing but blanks
  NotFull,       // no drive or share: it would be taken from the current folder
  BadCharacter,  // '"', '*', '?', '<', '>', '|', a colon after the drive, or a control character
  DotFolder,     // a "." or ".." folder (or one of dots only): it would name another folder than it shows
  TooLong,       // the manifest's paths would not fit below it
  Root,          // a drive's or a share's root, for an uninstall (which removes the destination when empty)
};

// The longest paths the system's ANSI file calls take: a folder (which leaves room for an 8.3 name) and a
// file, without the terminating NUL.
inline constexpr std::size_t kMaxFolderPath = 247;
inline constexpr std::size_t kMaxFilePath = 259;

// The longest destination (with its trailing backslash) under which a relative folder or file path still
// fits the system's limits; 0 when it fits under none.
std::size_t MaxDestinationForFolder(std::size_t relativeLength);
std::size_t MaxDestinationForFile(std::size_t relativeLength);

class DestinationCheck;

// A destination a run may use: a full path ending with a backslash. Only CheckDestination makes one, so
// whatever takes a Destination takes a checked one.
class Destination {
 public:
  const std::string& Path() const { return path_; }
  // True for "C:\" and "\\server\share\": nothing above them.
  bool IsRoot() const;

 private:
  friend DestinationCheck CheckDestination(const std::string&, std::size_t, RunMode,
                                           const std::function<std::string(const std::string&)>&);
  std::string path_;
};

// What became of a typed destination: the destination, or why it is refused.
class DestinationCheck {
 public:
  bool Ok() const { return destination_.has_value(); }
  DestinationFault Fault() const { return fault_; }
  const Destination& Value() const { return *destination_; }  // when Ok
  // The text as typed, without the blanks around it: what a message names.
  const std::string& Typed() const { return typed_; }
  // The limit the manifest's paths set (a TooLong destination is longer).
  std::size_t MaxLength() const { return maxLength_; }

 private:
  friend DestinationCheck CheckDestination(const std::string&, std::size_t, RunMode,
                                           const std::function<std::string(const std::string&)>&);
  std::optional<Destination> destination_;
  DestinationFault fault_ = DestinationFault::Empty;
  std::string typed_;
  std::size_t maxLength_ = kMaxFilePath;
};

// The one way from a typed text to a destination. The text rules: blanks and tabs trimmed, '/' taken as
// '\', empty folder names dropped ("C:\a\\b" is "C:\a\b"), one trailing backslash; refused when empty, not
// a full path (drive or share), with a '.' or '..' folder, or a character a folder name cannot hold. Then
// the system's reading of that path (fullPath, e.g. GetFullPathName, which drops a name's trailing dots;
// none: the text's own), checked by the same rules. Then the run's limits: at most maxLength characters
// (what the manifest's paths leave, MaxDestinationFor*), and for an uninstall never a root.
DestinationCheck CheckDestination(const std::string& typed, std::size_t maxLength, RunMode mode,
                                  const std::function<std::string(const std::string&)>& fullPath = nullptr);

}  // namespace core
