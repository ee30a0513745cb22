// Reader for the "setup.ini" manifest: buffered byte reading, the count, item lines and their kinds.
#include "core/Manifest.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace core {

namespace {

constexpr char kCtrlZ = 26;
constexpr std::size_t kMaxCountChars = 32;

// Characters are compared by their unsigned code: bytes above 127 in the ANSI code page are text.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Converts the count's characters the way the Pascal runtime's Val does for a 32-bit integer:
// - an optional "+" or "-", then decimal digits, or "$" and hexadecimal digits in either case;
//   the sign may stand before the "$" ("-$10" is -16); at least one digit must follow, and nothing
//   may follow the digits ("$", "-", "+$", "12abc", "0x10", "--1" all fail);
// - leading zeros never overflow;
// - decimal must lie in -2147483648..2147483647, anything beyond fails;
// - hexadecimal is a 32-bit pattern: up to $FFFFFFFF is accepted, $80000000..$FFFFFFFF are negative,
//   more than 32 bits fail; a minus negates the pattern modulo 2^32, so "-$FFFFFFFF" is 1 and
//   "-$80000000" stays -2147483648.
std::optional<std::int32_t> ParseCountText(const char* text, std::size_t length) {
  std::size_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const bool hex = i < length && text[i] == '$';
  if (hex) ++i;
  if (i == length) return std::nullopt;

  std::uint64_t magnitude = 0;
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  for (; i < length; ++i) {
    int digit = hex ? HexDigitValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return std::nullopt;  // checked per digit, so the 64-bit sum never wraps
  }

  std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  // Two's-complement reinterpretation spelt out, since a plain cast is implementation-defined in C++17.
  if (pattern <= 0x7FFFFFFFu) return static_cast<std::int32_t>(pattern);
  return static_cast<std::int32_t>(pattern - 0x80000000u) - 0x7FFFFFFF - 1;
}

}  // namespace

StringByteSource::StringByteSource(std::string data) : data_(std::move(data)) {}

std::size_t StringByteSource::Read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, data_.size() - pos_);
  if (n > 0) std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

ManifestReader::ManifestReader(ByteSource& source, std::size_t chunkSize)
    : source_(source), buffer_(std::max<std::size_t>(chunkSize, 1)) {}

bool ManifestReader::Fill() {
  if (pos_ < end_) return true;
  if (finished_) return false;
  pos_ = end_ = 0;
  const std::size_t got = std::min(source_.Read(buffer_.data(), buffer_.size()), buffer_.size());
  if (got == 0) {
    finished_ = true;
    return false;
  }
  // Ctrl+Z ends the data for good, even if the source holds more after it.
  if (const void* stop = std::memchr(buffer_.data(), kCtrlZ, got)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
    finished_ = true;
    return end_ > 0;
  }
  end_ = got;
  return true;
}

void ManifestReader::TakeLine(std::string* text) {
  while (Fill()) {
    const char* begin = buffer_.data() + pos_;
    const std::size_t available = end_ - pos_;
    const char* cr = static_cast<const char*>(std::memchr(begin, '\r', available));
    const std::size_t n = cr ? static_cast<std::size_t>(cr - begin) : available;
    if (text) text->append(begin, n);
    pos_ += n;
    if (cr) {
      ++pos_;
      // The LF of a CRLF pair may sit at the start of the next chunk.
      if (Fill() && buffer_[pos_] == '\n') ++pos_;
      return;
    }
  }
}

std::int32_t ManifestReader::ReadCount() {
  for (;;) {
    if (!Fill()) return 0;
    while (pos_ < end_ && IsBlank(buffer_[pos_])) ++pos_;
    if (pos_ < end_) break;
  }
  char token[kMaxCountChars];
  std::size_t length = 0;
  while (length < kMaxCountChars && Fill() && !IsBlank(buffer_[pos_])) token[length++] = buffer_[pos_++];

  const std::optional<std::int32_t> count = ParseCountText(token, length);
  if (!count) throw ManifestError(kInvalidNumericInput);
  // Whatever follows on the count line (words, or digits beyond the 32nd character) is not read.
  TakeLine(nullptr);
  return *count;
}

bool ManifestReader::AtEnd() { return !Fill(); }

std::string ManifestReader::ReadLine() {
  std::string line;
  TakeLine(&line);
  return line;
}

ItemKind KindOf(char kind) {
  switch (kind) {
    case 'D': return ItemKind::Directory;
    case '0': return ItemKind::KeepFile;
    case '1': return ItemKind::ReplaceFile;
    default: return ItemKind::Other;
  }
}

std::optional<ManifestItem> ParseItemLine(const std::string& rawLine) {
  std::size_t first = 0;
  std::size_t last = rawLine.size();
  while (first < last && IsBlank(rawLine[first])) ++first;
  while (last > first && IsBlank(rawLine[last - 1])) --last;
  if (first == last) return std::nullopt;

  ManifestItem item{rawLine[first], std::string()};
  // Positions are counted after trimming: kind at 1, separator at 2, path from 3.
  if (last - first > 2) {
    const std::size_t length = last - first - 2;
    item.path.assign(rawLine, first + 2, std::min(length, kMaxItemPathLength));
    item.cut = length > kMaxItemPathLength;
  }
  return item;
}

}  // namespace core
