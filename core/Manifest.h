// Reader for the "setup.ini" manifest: a count, then one item line per directory or file to install.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {

// Where the manifest's bytes come from. Read fills at most size bytes and returns how many it gave;
// 0 means the data has ended. A short read is not the end. An I/O fault is thrown, not returned.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Bytes held in memory, for tests and tools.
class StringByteSource : public ByteSource {
 public:
  explicit StringByteSource(std::string data);
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

// A count that is not a 32-bit integer. The text matches the runtime's message, which the user sees.
class ManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidNumericInput = "Invalid numeric input";

// Reads the manifest in one linear pass through a large buffer, so a manifest of tens of thousands of
// lines costs a handful of source reads. The data ends at the source's end or at the first Ctrl+Z
// (code 26), whichever comes first. Only a carriage return ends a line; a line feed directly after it
// belongs to the same break, while a lone line feed is ordinary text.
class ManifestReader {
 public:
  static constexpr std::size_t kDefaultChunkSize = 64 * 1024;

  // chunkSize is the size of each read from the source (0 is taken as 1); the source must outlive
  // the reader.
  explicit ManifestReader(ByteSource& source, std::size_t chunkSize = kDefaultChunkSize);
  ManifestReader(const ManifestReader&) = delete;
  ManifestReader& operator=(const ManifestReader&) = delete;

  // Skips blanks and line breaks, reads the next run of up to 32 characters above code 32 as a
  // 32-bit integer and then skips the rest of that line including its break. Returns 0 when the data
  // ends before any such character. Throws ManifestError(kInvalidNumericInput) when the run is not a
  // number; the reader is then left just after the run.
  std::int32_t ReadCount();

  // True when no data remains (Ctrl+Z counts as the end). May read from the source, so an I/O fault
  // can surface here as well.
  bool AtEnd();

  // The text up to the next carriage return or the end of the data, without the break; the break
  // (CR and a directly following LF) is consumed. Returns "" at the end.
  std::string ReadLine();

 private:
  bool Fill();  // true when at least one byte is buffered after the call
  void TakeLine(std::string* text);  // consumes a line and its break; text (if given) gets the line

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool finished_ = false;  // the source ended or a Ctrl+Z was seen: never read from it again
};

enum class ItemKind { Directory, KeepFile, ReplaceFile, Other };

// 'D' a directory, '0' a file left alone by Update when it exists, '1' a file always replaced.
// Compared exactly: 'd' and every other character mean a line that does nothing (comments, notes).
ItemKind KindOf(char kind);

// The longest path an item line carries; characters after it are cut off.
inline constexpr std::size_t kMaxItemPathLength = 255;

struct ManifestItem {
  char kind;
  std::string path;  // relative, no leading backslash; may be empty
  bool cut = false;  // the line went on past kMaxItemPathLength: path is only the start of what it names
};

// Classifies one line as read by ReadLine: trims characters with codes up to 32 from both ends; an
// empty result is no item. Otherwise the kind is the first character, the second is a separator that
// is not examined, and the path is the text from the third character on, cut to kMaxItemPathLength
// (and then marked as cut).
std::optional<ManifestItem> ParseItemLine(const std::string& rawLine);

}  // namespace core
