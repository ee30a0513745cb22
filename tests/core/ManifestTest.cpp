// setup.ini parsed once: count forms, line breaks, Ctrl+Z, trimming, kinds, path cut, checked items.
#include "core/Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Destination.h"

namespace {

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

std::string ItemText(const core::LineItem& item) { return std::string(1, item.kind) + "|" + item.path; }

struct ManifestContent {
  std::int32_t count = 0;
  std::string error;  // the run's error when the count is no number, empty when the count was read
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

// The manifest as the install run sees it: the count (a run stops at one that is no number), then every
// line after it.
ManifestContent ReadAll(const std::string& data) {
  ManifestContent content;
  const core::Manifest manifest = core::Manifest::Parse(data);
  if (!manifest.CountRead()) {
    content.error = core::kInvalidNumericInput;
    return content;
  }
  content.count = manifest.Count();
  for (const auto& line : manifest.Lines()) {
    if (auto item = core::ParseItemLine(manifest.LineText(line))) content.items.push_back(ItemText(*item));
  }
  return content;
}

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

TEST(Manifest, InvalidCountIsKeptWithTheItemsAfterIt) {
  // The run stops at such a count with the runtime's text; the manifest tool still reads the items.
  const core::Manifest manifest = core::Manifest::Parse("ten\r\n0 a\r\n");
  EXPECT_FALSE(manifest.CountRead());
  EXPECT_EQ(manifest.Count(), 0);
  EXPECT_STREQ(core::kInvalidNumericInput, "Invalid numeric input");
  ASSERT_EQ(manifest.Items().size(), 1u);
  EXPECT_EQ(manifest.Items()[0].text, "a");
  EXPECT_EQ(manifest.CountEnd(), 5u) << "the rest of the count line is passed over";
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
    // After a count line, so that every case's first line is a line and not the count.
    const core::Manifest manifest = core::Manifest::Parse("0\r\n" + c.data);
    std::vector<std::string> shown, wanted;
    std::size_t expectedStart = manifest.CountEnd();
    for (const auto& l : manifest.Lines()) {
      shown.push_back(Show(manifest.LineText(l)));
      EXPECT_EQ(l.start, expectedStart) << "lines follow each other, case: " << Show(c.data);
      EXPECT_LE(l.textEnd, l.end) << "case: " << Show(c.data);
      expectedStart = l.end;
    }
    for (const auto& l : c.lines) wanted.push_back(Show(l));
    EXPECT_EQ(shown, wanted) << "case: " << Show(c.data);
    EXPECT_EQ(expectedStart, manifest.DataEnd()) << "the lines cover the data, case: " << Show(c.data);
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

TEST(Manifest, LongLinesAndLargeManifests) {
  const std::string longText(3 * 64 * 1024 + 17, 'x');
  const std::string data = "2\r\n1 " + longText + "\r\n0 tail\r\n";
  const core::Manifest manifest = core::Manifest::Parse(data);
  ASSERT_EQ(manifest.Lines().size(), 2u);
  EXPECT_EQ(manifest.LineText(manifest.Lines()[0]).size(), longText.size() + 2) << "long line length";
  EXPECT_EQ(manifest.LineText(manifest.Lines()[1]), "0 tail");
  EXPECT_EQ(ReadAll(data), (ManifestContent{2, "", {"1|" + std::string(255, 'x'), "0|tail"}}));

  const int files = 20000;
  std::string large = std::to_string(files) + "\r\n";
  Items want;
  for (int i = 0; i < files; ++i) {
    const std::string path = "dir" + std::to_string(i % 50) + "\\file" + std::to_string(i) + ".dat";
    large += (i % 2 ? "1 " : "0 ") + path + "\r\n";
    want.push_back((i % 2 ? "1|" : "0|") + path);
  }
  const ManifestContent got = ReadAll(large);
  EXPECT_EQ(got.count, files);
  EXPECT_EQ(got.items, want);
  EXPECT_EQ(core::Manifest::Parse(large).FileItems(), files);
}

// Every directory and file item carries the one rule's verdict on its path, and the limit the accepted
// ones set for a destination; lines that are no item (comments, other kinds) are not items.
TEST(Manifest, ItemsCarryTheirCheckedPathsAndTheDestinationsLimit) {
  const std::string folder240(240, 'f');
  const core::Manifest manifest = core::Manifest::Parse(
      "3\r\n; note\r\nD doc\\\r\nd ignored\r\n0 doc\\a.txt\r\n1 ..\\evil.dll\r\nD " + folder240 +
      "\r\n1 " + folder240 + "\\" + std::string(10, 'n') + "\r\n1 " + std::string(252, 'p') + "\r\n");
  ASSERT_EQ(manifest.Items().size(), 6u);
  const auto& items = manifest.Items();
  EXPECT_EQ(static_cast<int>(items[0].kind), static_cast<int>(core::ItemKind::Directory));
  ASSERT_TRUE(items[0].path.has_value());
  EXPECT_EQ(items[0].path->Folder(), "doc");
  EXPECT_EQ(items[0].line, 1u) << "index among the lines after the count";
  ASSERT_TRUE(items[1].path.has_value());
  EXPECT_EQ(items[1].path->Folder(), "doc");
  EXPECT_EQ(items[1].kindChar, '0');
  EXPECT_FALSE(items[2].path.has_value()) << "\"..\" is refused";
  EXPECT_EQ(static_cast<int>(items[2].check.fault), static_cast<int>(core::PathFault::ParentFolder));
  EXPECT_EQ(manifest.FileItems(), 4) << "refused files count as found";
  // The folder of 240 characters leaves 7 for the destination (its file of 251 would leave 8); the file of
  // 252 at the top leaves 7 as well.
  EXPECT_EQ(manifest.MaxDestination(), 7u);
  EXPECT_EQ(core::Manifest::Parse("1\r\n1 " + std::string(253, 'p') + "\r\n").MaxDestination(), 6u);
  EXPECT_EQ(core::Manifest::Parse("1\r\n1 ..\\" + std::string(253, 'p') + "\r\n").MaxDestination(),
            core::kMaxFilePath) << "a refused item sets no limit";
}

}  // namespace
