// setup.ini parsed once: the count, the lines, the items and their checked paths.
#include "core/Manifest.h"

#include <algorithm>
#include <utility>

#include "core/Destination.h"

namespace core {

namespace {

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

Manifest Manifest::Parse(std::string bytes) {
  Manifest m;
  m.bytes_ = std::move(bytes);
  const std::string& b = m.bytes_;
  const std::size_t ctrlZ = b.find(kCtrlZ);
  const std::size_t end = ctrlZ == std::string::npos ? b.size() : ctrlZ;
  m.dataEnd_ = end;
  // The end of the line that starts at pos: where its text ends, and where the next line starts.
  const auto lineAt = [&](std::size_t pos) {
    ManifestLine line;
    line.start = pos;
    const std::size_t cr = b.find('\r', pos);
    line.textEnd = cr == std::string::npos || cr >= end ? end : cr;
    line.end = line.textEnd;
    if (line.end < end) {
      ++line.end;
      if (line.end < end && b[line.end] == '\n') ++line.end;
    }
    return line;
  };

  std::size_t pos = 0;
  while (pos < end && IsBlank(b[pos])) ++pos;
  if (pos < end) {
    std::size_t length = 0;
    while (length < kMaxCountChars && pos + length < end && !IsBlank(b[pos + length])) ++length;
    const std::optional<std::int32_t> count = ParseCountText(b.data() + pos, length);
    m.countRead_ = count.has_value();
    m.count_ = count.value_or(0);
    // Whatever follows on the count line (words, or digits beyond the 32nd character) is not read.
    pos = lineAt(pos + length).end;
  }
  m.countEnd_ = pos;

  m.maxDestination_ = kMaxFilePath;
  while (pos < end) {
    const ManifestLine line = lineAt(pos);
    pos = line.end;
    m.lines_.push_back(line);
    const auto parsed = ParseItemLine(m.LineText(line));
    if (!parsed) continue;
    const ItemKind kind = KindOf(parsed->kind);
    if (kind == ItemKind::Other) continue;
    ManifestItem item;
    item.kind = kind;
    item.kindChar = parsed->kind;
    item.text = parsed->path;
    item.line = m.lines_.size() - 1;
    const PathUse use = kind == ItemKind::Directory ? PathUse::Folder : PathUse::File;
    item.check = CheckItemPath(item.text, use, parsed->cut, &item.path);
    if (item.IsFile()) ++m.fileItems_;
    if (item.path) {
      std::size_t fits = MaxDestinationForFolder(item.path->Folder().size());
      if (item.IsFile()) fits = std::min(fits, MaxDestinationForFile(item.text.size()));
      m.maxDestination_ = std::min(m.maxDestination_, fits);
    }
    m.items_.push_back(std::move(item));
  }
  return m;
}

ItemKind KindOf(char kind) {
  switch (kind) {
    case 'D': return ItemKind::Directory;
    case '0': return ItemKind::KeepFile;
    case '1': return ItemKind::ReplaceFile;
    default: return ItemKind::Other;
  }
}

std::optional<LineItem> ParseItemLine(const std::string& rawLine) {
  std::size_t first = 0;
  std::size_t last = rawLine.size();
  while (first < last && IsBlank(rawLine[first])) ++first;
  while (last > first && IsBlank(rawLine[last - 1])) --last;
  if (first == last) return std::nullopt;

  LineItem item{rawLine[first], std::string()};
  // Positions are counted after trimming: kind at 1, separator at 2, path from 3.
  if (last - first > 2) {
    const std::size_t length = last - first - 2;
    item.path.assign(rawLine, first + 2, std::min(length, kMaxItemPathLength));
    item.cut = length > kMaxItemPathLength;
  }
  return item;
}

}  // namespace core
