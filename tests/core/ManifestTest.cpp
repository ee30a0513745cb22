// The setup.ini reader: count forms, line breaks, Ctrl+Z, trimming, kinds, path cut and chunk boundaries.
#include "core/Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using core::ManifestReader;
using core::StringByteSource;
using Items = std::vector<std::string>;

// Control characters made visible, so a failure message shows which bytes the case held.
std::string Show(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (code < 32 || code >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      out += hex;
    } else out += c;
  }
  return out.size() > 120 ? out.substr(0, 120) + "...(" + std::to_string(text.size()) + " bytes)" : out;
}

std::string ItemText(const core::ManifestItem& item) { return std::string(1, item.kind) + "|" + item.path; }

struct ManifestContent {
  std::int32_t count = 0;
  std::string error;  // what() of a ManifestError, empty when the count was read
  Items items;        // "kind|path" of every non-empty line, whatever its kind

  bool operator==(const ManifestContent& o) const {
    return count == o.count && error == o.error && items == o.items;
  }
};

std::ostream& operator<<(std::ostream& os, const ManifestContent& c) {
  os << "{count " << c.count << ", error \"" << c.error << "\", items [";
  for (const auto& i : c.items) os << " \"" << Show(i) << "\"";
  return os << " ]}";
}

// Reads a manifest the way the install run does: the count, then while not at the end, line by line.
ManifestContent ReadAll(core::ByteSource& source, std::size_t chunkSize = ManifestReader::kDefaultChunkSize) {
  ManifestContent content;
  ManifestReader reader(source, chunkSize);
  try {
    content.count = reader.ReadCount();
  } catch (const core::ManifestError& e) {
    content.error = e.what();
    return content;
  }
  while (!reader.AtEnd()) {
    if (auto item = core::ParseItemLine(reader.ReadLine())) content.items.push_back(ItemText(*item));
  }
  return content;
}

ManifestContent ReadAll(const std::string& data, std::size_t chunkSize = ManifestReader::kDefaultChunkSize) {
  StringByteSource source(data);
  return ReadAll(source, chunkSize);
}

// Gives at most `step` bytes per read, as a pipe or a slow file might.
class TricklingSource : public core::ByteSource {
 public:
  TricklingSource(std::string data, std::size_t step) : inner_(std::move(data)), step_(step) {}
  std::size_t Read(char* buffer, std::size_t size) override { return inner_.Read(buffer, std::min(size, step_)); }

 private:
  StringByteSource inner_;
  std::size_t step_;
};

const std::string kInvalid = "Invalid numeric input";

TEST(Manifest, CountForms) {
  const std::string zeros31(31, '0');
  const struct { std::string data; std::int32_t count; } good[] = {
      {"3\r\n", 3},
      {"+3", 3},
      {"-3", -3},
      {"-0", 0},
      {"0042", 42},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$10", 16},
      {"$ff", 255},
      {"$Ff", 255},
      {"+$10", 16},
      {"-$10", -16},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", -2147483647 - 1},   // hexadecimal is a 32-bit pattern
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"-$80000000", -2147483647 - 1},
      {"$" + std::string(30, '0') + "1", 1},   // leading zeros never overflow
      {zeros31 + "7", 7},                      // exactly 32 characters
      {zeros31 + "79", 7},                     // the 33rd character is cut off, not read as a digit
      {"3 files", 3},
      {"3\tfiles\r\n", 3},
      {"\r\n\r\n  \t7\r\n", 7},                // blanks and breaks before the count are skipped
      {"\n\n12", 12},
      {"", 0},
      {"   \r\n \t \n", 0},
      {"\x1A", 0},
      {"\x1A" "5", 0},                         // Ctrl+Z before the count: nothing follows it
      {"1\x1A" "2", 1},                        // Ctrl+Z inside the count ends it
      {"12\x1A", 12},
      {std::string("\0\x01 9", 4), 9},         // control characters are blanks too
  };
  for (const auto& c : good) {
    const ManifestContent got = ReadAll(c.data);
    EXPECT_EQ(got.error, "") << "case: " << Show(c.data);
    EXPECT_EQ(got.count, c.count) << "case: " << Show(c.data);
  }

  const std::string bad[] = {
      "abc", "three", "12abc", "1.5", "1,000", "0x10", "1e3", "\xE9" "5", "5\xE9",  // bytes above 127 are text
      "$", "-", "+", "-$", "+$", "$-1", "$+1", "--1", "+-1", "$$1", "$G", "$1G",
      "2147483648", "-2147483649", "4294967295", "99999999999",
      "$100000000", "-$100000000", "$123456789",
      std::string(33, '1'),  // cut to 32 digits, still far beyond 32 bits
  };
  for (const auto& data : bad) {
    EXPECT_EQ(ReadAll(data).error, kInvalid) << "case: " << Show(data);
  }
}

TEST(Manifest, InvalidCountIsAManifestErrorWithTheRuntimeText) {
  StringByteSource source("ten\r\n0 a\r\n");
  ManifestReader reader(source);
  try {
    reader.ReadCount();
    FAIL() << "a count of \"ten\" was accepted";
  } catch (const std::runtime_error& e) {  // the top-level handler catches it as a runtime_error
    EXPECT_NE(dynamic_cast<const core::ManifestError*>(&e), nullptr) << "thrown type is not ManifestError";
    EXPECT_STREQ(e.what(), "Invalid numeric input");
  }
}

TEST(Manifest, RestOfTheCountLineIsSkipped) {
  const std::string zeros31(31, '0');
  const struct { std::string data; ManifestContent want; } cases[] = {
      {"3 files\r\n0 a\r\n", {3, "", {"0|a"}}},
      {"2\r\n0 a", {2, "", {"0|a"}}},
      {"2\rD x\r1 y", {2, "", {"D|x", "1|y"}}},
      {zeros31 + "79 tail\r\n1 a\r\n", {7, "", {"1|a"}}},  // the cut-off digit goes with the rest of the line
      {"1 0 not an item\r\n0 a\r\n", {1, "", {"0|a"}}},
      // A lone LF does not end the count line: everything up to the first CR goes with it.
      {"2\nD x\n1 y\r\n0 z\r\n", {2, "", {"0|z"}}},
      // A manifest written with LF only: the count line runs to the end, no item is processed.
      {"2\nD doc\n1 doc\\a.txt\n0 b.txt\n", {2, "", {}}},
      {"\r\n\r\n4\r\n\r\n1 a\r\n", {4, "", {"1|a"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.data), c.want) << "case: " << Show(c.data);
}

TEST(Manifest, LinesEndOnlyAtCarriageReturnsAndDataEndsAtCtrlZ) {
  const struct { std::string data; Items lines; } cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb\r\nc", {"a\nb", "c"}},        // a lone LF stays inside the text
      {"a\n\rb", {"a\n", "b"}},
      {"a\r\n\nb", {"a", "\nb"}},          // only one LF belongs to a CR
      {"\n", {"\n"}},
      {"\r\n", {""}},
      {"", {}},
      {"a\x1A" "b\r\nc", {"a"}},
      {"a\r\n\x1A" "b", {"a"}},
      {"a\r\x1A\nb", {"a"}},               // Ctrl+Z between CR and LF
      {"\x1A" "a\r\n", {}},
  };
  for (const auto& c : cases) {
    StringByteSource source(c.data);
    ManifestReader reader(source);
    Items lines;
    while (!reader.AtEnd() && lines.size() <= c.data.size()) lines.push_back(reader.ReadLine());
    std::vector<std::string> shown, wanted;
    for (const auto& l : lines) shown.push_back(Show(l));
    for (const auto& l : c.lines) wanted.push_back(Show(l));
    EXPECT_EQ(shown, wanted) << "case: " << Show(c.data);
    EXPECT_EQ(reader.ReadLine(), "") << "ReadLine after the end, case: " << Show(c.data);
    EXPECT_EQ(reader.ReadCount(), 0) << "ReadCount after the end, case: " << Show(c.data);
  }
}

TEST(Manifest, WholeManifestsAsTheRunReadsThem) {
  const struct { std::string data; ManifestContent want; } cases[] = {
      {"2\r\nD doc\r\n0 doc\\a.hlp\r\n1 tarnwick.exe\r\n",
       {2, "", {"D|doc", "0|doc\\a.hlp", "1|tarnwick.exe"}}},
      {"", {0, "", {}}},
      {"0\r\n", {0, "", {}}},
      {"1\rD doc\r1 a.exe\r", {1, "", {"D|doc", "1|a.exe"}}},
      {"1\r\n\r\n   \r\n\t\r\n1 a.exe\r\n\r\n", {1, "", {"1|a.exe"}}},  // empty and blank lines skipped
      {"1\r\n\n1 a.exe\r\n", {1, "", {"1|a.exe"}}},                      // stray LF trimmed with the blanks
      {"1\r\n1 a\nb\r\n", {1, "", {"1|a\nb"}}},                          // inner LF is part of the path
      {"2\r\n0 a\r\n\x1A" "1 b\r\n", {2, "", {"0|a"}}},
      {"2\r\n0 a\x1A" "b\r\n1 c\r\n", {2, "", {"0|a"}}},
      {"1\x1A\r\n0 a\r\n", {1, "", {}}},
      {"; tools\r\n", {0, kInvalid, {}}},
      {"2\r\nd doc\r\n; note\r\nD\r\n", {2, "", {"d|doc", ";|note", "D|"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.data), c.want) << "case: " << Show(c.data);
}

TEST(Manifest, ItemLinesAreTrimmedThenReadByPosition) {
  const std::string a255(255, 'a');
  const struct { std::string line; const char* kind; std::string path; bool cut = false; } cases[] = {
      {"  \t0 a.txt \t ", "0", "a.txt"},
      {"\x01\x1F" "1 a.txt\x7F", "1", "a.txt\x7F"},  // DEL is above 32: kept
      {"D", "D", ""},
      {"D   ", "D", ""},
      {"Dx", "D", ""},
      {"D:x", "D", "x"},
      {"Dxyz", "D", "yz"},           // the separator is not examined
      {"D  x", "D", " x"},           // positions count after trimming the ends only
      {"0 a b.txt", "0", "a b.txt"},
      {"d doc", "d", "doc"},
      {"\xE9 x", "\xE9", "x"},       // bytes above 127 are text, never trimmed
      {"0 a\xE9", "0", "a\xE9"},
      {"1 " + a255, "1", a255},
      {"1 " + a255 + "b", "1", a255, true},
      {"1 " + a255 + std::string(1000, 'b'), "1", a255, true},
      {"1 " + a255 + "   \t", "1", a255},   // only blanks beyond: not cut
      {"1 " + std::string(254, 'a') + " bbb", "1", std::string(254, 'a') + " ", true},  // cut after the trim
      {"", nullptr, ""},
      {" \t\r\n\x01 ", nullptr, ""},
  };
  for (const auto& c : cases) {
    const auto item = core::ParseItemLine(c.line);
    if (!c.kind) {
      EXPECT_FALSE(item.has_value()) << "case: " << Show(c.line) << " gave " << Show(ItemText(*item));
      continue;
    }
    ASSERT_TRUE(item.has_value()) << "case: " << Show(c.line);
    EXPECT_EQ(item->kind, c.kind[0]) << "case: " << Show(c.line);
    EXPECT_EQ(Show(item->path), Show(c.path)) << "case: " << Show(c.line);
    EXPECT_EQ(item->cut, c.cut) << "case: " << Show(c.line);
  }
}

TEST(Manifest, KindsAreComparedExactly) {
  using core::ItemKind;
  const struct { char kind; ItemKind want; } cases[] = {
      {'D', ItemKind::Directory}, {'0', ItemKind::KeepFile}, {'1', ItemKind::ReplaceFile},
      {'d', ItemKind::Other},     {'2', ItemKind::Other},    {';', ItemKind::Other},
      {'F', ItemKind::Other},     {' ', ItemKind::Other},    {'\0', ItemKind::Other},
      {'\xC4', ItemKind::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(core::KindOf(c.kind)), static_cast<int>(c.want)) << "case: " << Show({c.kind});
  }
}

// The raw lines after the count, untrimmed, so that a stray LF left over from a split CRLF shows.
Items RawLinesAfterCount(core::ByteSource& source, std::size_t chunkSize = ManifestReader::kDefaultChunkSize) {
  ManifestReader reader(source, chunkSize);
  Items lines;
  try {
    reader.ReadCount();
  } catch (const core::ManifestError&) {
    return {"(invalid count)"};
  }
  while (!reader.AtEnd()) lines.push_back(Show(reader.ReadLine()));
  return lines;
}

// Manifests whose breaks, Ctrl+Z and count land on every possible chunk boundary when read in small
// chunks or short reads; the result must never depend on where the reads split the data.
TEST(Manifest, ChunkBoundariesDoNotChangeTheResult) {
  const std::string manifests[] = {
      "12\r\nD doc\r\n0 doc\\a.hlp\r\n\r\n1 b.exe\r\n",
      "  \r\n\r\n $1F  files\r\nD x\r\r\n1 y\n z\r\n",
      "3\r\n0 a\r\n" + std::string(40, ' ') + "1 b   \r\n\x1A" "0 c\r\n",
      "7\nD a\n0 b\r\n1 " + std::string(300, 'p') + "\r\nd q\r",
      std::string(31, '0') + "79 rest\r\n1 a\r\n",
      "-$10\r\n1 a\x1A\r\n",
      "1\r\n0 a\r\x1A\n1 b\r\n",
      "12abc\r\n",
  };
  for (const auto& data : manifests) {
    const ManifestContent want = ReadAll(data);
    StringByteSource whole(data);
    const Items wantLines = RawLinesAfterCount(whole);
    for (std::size_t chunk = 1; chunk <= data.size() + 1; ++chunk) {
      EXPECT_EQ(ReadAll(data, chunk), want) << "case: " << Show(data) << " chunk size " << chunk;
      StringByteSource source(data);
      EXPECT_EQ(RawLinesAfterCount(source, chunk), wantLines) << "case: " << Show(data) << " chunk size " << chunk;
      TricklingSource trickle(data, chunk);
      EXPECT_EQ(ReadAll(trickle), want) << "case: " << Show(data) << " short reads of " << chunk;
      TricklingSource trickleLines(data, chunk);
      EXPECT_EQ(RawLinesAfterCount(trickleLines), wantLines) << "case: " << Show(data) << " short reads of " << chunk;
    }
  }
}

TEST(Manifest, LineLongerThanTheBufferIsReadWholeAndTheNextLineStillFollows) {
  const std::string longText(3 * ManifestReader::kDefaultChunkSize + 17, 'x');
  const std::string data = "2\r\n1 " + longText + "\r\n0 tail\r\n";

  StringByteSource source(data);
  ManifestReader reader(source);
  EXPECT_EQ(reader.ReadCount(), 2);
  const std::string line = reader.ReadLine();
  EXPECT_EQ(line.size(), longText.size() + 2) << "long line length";
  EXPECT_EQ(line.find_first_not_of('x', 2), std::string::npos) << "long line content";
  EXPECT_EQ(reader.ReadLine(), "0 tail");
  EXPECT_TRUE(reader.AtEnd());

  EXPECT_EQ(ReadAll(data), (ManifestContent{2, "", {"1|" + std::string(255, 'x'), "0|tail"}}));
}

// Counts the reader's requests to the source: a long manifest must be read in large chunks, not
// character by character.
class CountingSource : public core::ByteSource {
 public:
  explicit CountingSource(std::string data) : inner_(std::move(data)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    ++calls;
    smallestRequest = std::min(smallestRequest, size);
    return inner_.Read(buffer, size);
  }
  std::size_t calls = 0;
  std::size_t smallestRequest = static_cast<std::size_t>(-1);

 private:
  StringByteSource inner_;
};

TEST(Manifest, LargeManifestIsReadInLargeChunks) {
  const int files = 20000;
  std::string data = std::to_string(files) + "\r\n";
  Items want;
  for (int i = 0; i < files; ++i) {
    const std::string path = "dir" + std::to_string(i % 50) + "\\file" + std::to_string(i) + ".dat";
    data += (i % 2 ? "1 " : "0 ") + path + "\r\n";
    want.push_back((i % 2 ? "1|" : "0|") + path);
  }

  CountingSource source(data);
  const ManifestContent got = ReadAll(source);
  EXPECT_EQ(got.count, files);
  EXPECT_EQ(got.items, want);
  const std::size_t chunks = data.size() / ManifestReader::kDefaultChunkSize + 1;
  EXPECT_LE(source.calls, chunks + 1) << data.size() << " bytes";
  EXPECT_EQ(source.smallestRequest, ManifestReader::kDefaultChunkSize);
}

// A read fault of the file must reach the caller (the top-level handler shows it), not look like the end.
TEST(Manifest, ReadFaultIsPassedOn) {
  class FailingSource : public core::ByteSource {
   public:
    std::size_t Read(char* buffer, std::size_t size) override {
      if (served_) throw std::runtime_error("read fault");
      served_ = true;
      const std::string head = "1\r\n0 a";
      const std::size_t n = std::min(size, head.size());
      std::copy(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(n), buffer);
      return n;
    }

   private:
    bool served_ = false;
  } source;

  ManifestReader reader(source);
  EXPECT_EQ(reader.ReadCount(), 1);
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_THROW(reader.ReadLine(), std::runtime_error);
}

}  // namespace
