// setup.ini parsed once into a value: the count, every line as the installer reads it, the items with
// their checked paths, and what the whole manifest asks of a destination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/ItemPath.h"

namespace core {

// A Ctrl+Z ends the data as if the file stopped there.
inline constexpr char kCtrlZ = 26;

// A count that is not a 32-bit integer. The text matches the runtime's message, which the user sees.
class ManifestError : public Error {
 public:
  using Error::Error;
};

inline constexpr const char* kInvalidNumericInput = "Invalid numeric input";

enum class ItemKind { Directory, KeepFile, ReplaceFile, Other };

// 'D' a directory, '0' a file left alone by Update when it exists, '1' a file always replaced.
// Compared exactly: 'd' and every other character mean a line that does nothing (comments, notes).
ItemKind KindOf(char kind);

// One line as the installer classifies it: the kind character and the path text.
struct LineItem {
  char kind;
  std::string path;  // from the third character on, cut to kMaxItemPathLength; may be empty
  bool cut = false;  // the line went on past kMaxItemPathLength: path is only the start of what it names
};

// Classifies one line (without its break): trims characters with codes up to 32 from both ends; an empty
// result is no item. Otherwise the kind is the first character, the second is a separator that is not
// examined, and the path is the text from the third character on, cut to kMaxItemPathLength.
std::optional<LineItem> ParseItemLine(const std::string& rawLine);

// A stretch of the file the installer reads as one line.
struct ManifestLine {
  std::size_t start = 0;    // its first byte
  std::size_t textEnd = 0;  // where its break (CR, and an LF right after it) begins
  std::size_t end = 0;      // where the next line starts, or the end of the data
};

// A directory or file item, its path checked by the one rule (CheckItemPath).
struct ManifestItem {
  ItemKind kind = ItemKind::Other;  // Directory, KeepFile or ReplaceFile
  char kindChar = 0;
  std::string text;                 // the path text of the line
  PathCheck check;                  // the rule's verdict on text
  std::optional<ItemPath> path;     // the checked path; none: the installer refuses the item
  std::size_t line = 0;             // its index in Manifest::Lines()
  bool IsFile() const { return kind != ItemKind::Directory; }
};

class Manifest {
 public:
  // The reading rules: the data ends at the first Ctrl+Z; only a carriage return ends a line (an LF right
  // after it belongs to the break, a lone LF is text). The count is the first run of up to 32 characters
  // above code 32 (blanks and breaks before it skipped), as a 32-bit integer; the rest of its line is
  // passed over, whether it was a number or not. Every later line is classified by ParseItemLine.
  static Manifest Parse(std::string bytes);

  const std::string& Bytes() const { return bytes_; }
  // False when the count is no number: a run stops with kInvalidNumericInput before any item.
  bool CountRead() const { return countRead_; }
  std::int32_t Count() const { return count_; }  // 0 when there is none, or it is no number
  std::size_t CountEnd() const { return countEnd_; }  // where the first item line starts
  std::size_t DataEnd() const { return dataEnd_; }    // the first Ctrl+Z, or the end of the file

  // Every line after the count line, empty ones too; and the directory and file items among them.
  const std::vector<ManifestLine>& Lines() const { return lines_; }
  std::string LineText(const ManifestLine& line) const { return bytes_.substr(line.start, line.textEnd - line.start); }
  const std::vector<ManifestItem>& Items() const { return items_; }

  int FileItems() const { return fileItems_; }  // refused ones included
  // The longest destination (with its trailing backslash) below which every item the installer accepts
  // still fits the system's path limits.
  std::size_t MaxDestination() const { return maxDestination_; }

 private:
  std::string bytes_;
  bool countRead_ = true;
  std::int32_t count_ = 0;
  std::size_t countEnd_ = 0;
  std::size_t dataEnd_ = 0;
  std::vector<ManifestLine> lines_;
  std::vector<ManifestItem> items_;
  int fileItems_ = 0;
  std::size_t maxDestination_ = 0;
};

}  // namespace core
