// The one rule for a path a manifest line, a checksum line or a folder listing names relative to a folder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace core {

// Why a relative path is refused. Each one names another file than the text shows, reaches outside the
// folder it is joined to, or is something Windows cannot hold as a file name.
enum class PathFault {
  None,
  NoPath,              // a file without a path
  TooLong,             // longer than kMaxItemPathLength: a manifest line is cut there and names another file
  ParentFolder,        // a ".." name (or one of dots only, "...", ".. "): it leads out of the folder
  CurrentFolder,       // a "." name: it names its parent, not what the text shows
  Colon,               // a drive ("C:x") or a stream ("a.txt:s")
  ControlCharacter,    // the system would stop at a NUL; a line break would forge a log line
  Slash,               // '/': a separator to Windows, but folders are made at backslashes only
  ReservedCharacter,   // * ? < > | "
  EmptyName,           // a doubled backslash; a folder's leading backslash; a file's trailing one
  TrailingDotOrBlank,  // a name ending in '.' or ' ': Windows drops it and opens another name
  DeviceName,          // con, prn, aux, nul, com1-9, lpt1-9, with or without an extension
};

// The longest path a manifest line carries; characters after it are cut off.
inline constexpr std::size_t kMaxItemPathLength = 255;

// What the path names: a folder (a "D" line) may be empty (the destination itself) and may end with one
// backslash; a file needs a name. A single leading backslash is tolerated for a file (Windows reads the
// doubled backslash after the destination as one), never for a folder, which could not be made.
enum class PathUse { Folder, File };

class ItemPath;

// The outcome of the rule: a path, or the fault with the character or name it was found in.
struct PathCheck {
  PathFault fault = PathFault::None;
  std::string detail;  // the offending character or name; for TooLong, the whole length in characters
  bool Ok() const { return fault == PathFault::None; }
};

// A relative path that passed the rule: only CheckItemPath makes one, so whatever takes an ItemPath takes
// a checked path.
class ItemPath {
 public:
  // The path as written, backslashes between names.
  const std::string& Text() const { return text_; }
  // Without a file's tolerated leading backslash: what is joined to a folder ending with a backslash.
  std::string Relative() const { return leadingBackslash_ ? text_.substr(1) : text_; }
  // The folder the path makes (a folder) or lies in (a file), without a trailing backslash; empty for the
  // destination itself.
  std::string Folder() const;
  PathUse Use() const { return use_; }
  bool LeadingBackslash() const { return leadingBackslash_; }

 private:
  friend PathCheck CheckItemPath(const std::string& text, PathUse use, bool cut, std::optional<ItemPath>* path);
  std::string text_;
  PathUse use_ = PathUse::File;
  bool leadingBackslash_ = false;
};

// The rule. cut: the text is already the start of a longer one (a manifest line past 255 characters);
// otherwise a text longer than kMaxItemPathLength is TooLong itself. path gets the checked path when the
// rule passes (it may be null when only the verdict is wanted).
PathCheck CheckItemPath(const std::string& text, PathUse use, bool cut, std::optional<ItemPath>* path = nullptr);

// The fault in a phrase every tool can put in its own sentence: "'?' is not allowed in Windows file
// names", "\"nul.txt\" is a device name on Windows", "\"..\" in the path", ...
std::string PathFaultText(const PathCheck& check);

// True for a name Windows keeps for a device, whatever follows its first dot ("nul.txt" is the null device).
bool IsDeviceName(const std::string& name);

}  // namespace core
