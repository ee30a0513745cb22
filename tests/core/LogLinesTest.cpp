// The log's line store: lines added and extended at the end, read one by one and as the edit control's
// text, cleared; very long lines and a long log without its memory growing past its text.
#include "core/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::LogLines;

// What the store should hold, kept the plain way beside it.
struct Expected {
  std::vector<std::string> lines;
  std::string Text(std::size_t first, std::size_t count) const {
    std::string text;
    for (std::size_t i = first; i < lines.size() && i < first + count; ++i)
      text += (i > first ? "\r\n" : "") + lines[i];
    return text;
  }
};

// Every way of reading the store agrees with the plain lines: each line, every range's text and length,
// the whole text's length and WM_GETTEXT's copy into buffers of several sizes.
void ExpectHolds(const LogLines& log, const Expected& expected, const std::string& step) {
  SCOPED_TRACE("after " + step);
  ASSERT_EQ(log.Count(), expected.lines.size());
  for (std::size_t i = 0; i < expected.lines.size(); ++i) {
    ASSERT_EQ(log.Line(i), expected.lines[i]) << "line " << i;
  }
  EXPECT_EQ(log.Last(), expected.lines.empty() ? "" : expected.lines.back());
  const std::string whole = expected.Text(0, expected.lines.size());
  EXPECT_EQ(log.TextLength(), whole.size());
  EXPECT_TRUE(log.Text(0, log.Count()) == whole) << "the whole text differs";
  const std::size_t n = expected.lines.size();
  const struct {
    std::size_t first, count;
  } ranges[] = {{0, 1}, {0, n}, {1, 2}, {n ? n - 1 : 0, 1}, {n / 2, n}, {n, 1}, {n + 3, 2}, {0, 0}};
  for (const auto& r : ranges) {
    const std::string want = expected.Text(r.first, r.count);
    EXPECT_EQ(log.Text(r.first, r.count), want) << "lines " << r.first << " +" << r.count;
    EXPECT_EQ(log.TextLength(r.first, r.count), want.size()) << "lines " << r.first << " +" << r.count;
  }
  for (const std::size_t capacity :
       {std::size_t{1}, std::size_t{2}, std::size_t{7}, whole.size(), whole.size() + 1, whole.size() + 50}) {
    if (capacity == 0) continue;  // an empty log's own length: the case of no buffer is tested apart
    std::vector<char> buffer(capacity + 1, 'x');
    const std::size_t got = log.CopyText(buffer.data(), capacity);
    const std::size_t want = std::min(whole.size(), capacity - 1);
    EXPECT_EQ(got, want) << "buffer of " << capacity;
    EXPECT_EQ(std::string(buffer.data(), got), whole.substr(0, want)) << "buffer of " << capacity;
    EXPECT_EQ(buffer[got], '\0') << "no NUL after the text, buffer of " << capacity;
    EXPECT_EQ(buffer[capacity], 'x') << "written past a buffer of " << capacity;
  }
}

TEST(LogLinesTest, AddsExtendsAndClearsAsTheRunWritesIt) {
  LogLines log;
  Expected expected;
  ExpectHolds(log, expected, "nothing");
  char untouched = 'x';
  EXPECT_EQ(log.CopyText(&untouched, 0), 0u);
  EXPECT_EQ(untouched, 'x') << "a buffer of no size is not written";

  const struct {
    const char* step;
    bool append;
    const char* text;
  } steps[] = {
      {"an outcome with no line yet", true, "Ok"},  // becomes a line of its own
      {"a directory line", false, "Create sub-dir \"C:\\T\\doc\" .. "},
      {"its outcome", true, "Ok"},
      {"a file line", false, "copying file doc\\a.txt .. "},
      {"an empty append", true, ""},
      {"its outcome", true, "Error"},
      {"a line after it", false, "setup.sha256 does not list this file: it was not installed."},
      {"an empty line", false, ""},
      {"an outcome on the empty line", true, "Skip"},
      {"the end", false, "Done"},
  };
  for (const auto& s : steps) {
    if (s.append) {
      log.AppendToLast(s.text);
      if (expected.lines.empty()) {
        expected.lines.emplace_back(s.text);
      } else {
        expected.lines.back() += s.text;
      }
    } else {
      log.Add(s.text);
      expected.lines.emplace_back(s.text);
    }
    ExpectHolds(log, expected, s.step);
  }

  log.Clear();
  ExpectHolds(log, Expected{}, "clearing");
  EXPECT_EQ(log.BytesHeld(), 0u) << "clearing gives the memory back";
  log.Add("first");
  ExpectHolds(log, Expected{{"first"}}, "a line after clearing");
}

// Lines longer than a block, and a last line that outgrows its block while lines before it share it:
// every line still reads back whole, and the text before the moved line stays where it was.
TEST(LogLinesTest, KeepsVeryLongLinesWhole) {
  LogLines log;
  Expected expected;
  const std::string megabyte(1 << 20, 'm');
  const struct {
    const char* step;
    bool append;
    std::string text;
  } steps[] = {
      {"a line of a megabyte", false, megabyte},
      {"a short line after it", false, "short .. "},
      {"an outcome", true, "Ok"},
      {"a line that nearly fills a block", false, std::string(64 * 1024 - 100, 'a')},
      {"an append past the block's end", true, std::string(500, 'b')},
      {"a line after the moved one", false, "after"},
      {"an append of two megabytes", true, std::string(2 << 20, 'c')},
      {"the end", false, "Done"},
  };
  for (const auto& s : steps) {
    const std::string_view before = log.Empty() ? std::string_view() : log.Line(0);
    if (s.append) {
      log.AppendToLast(s.text);
      expected.lines.back() += s.text;
    } else {
      log.Add(s.text);
      expected.lines.push_back(s.text);
    }
    ExpectHolds(log, expected, s.step);
    if (!before.empty()) {
      EXPECT_EQ(log.Line(0).data(), before.data()) << "the first line moved: " << s.step;
    }
  }
}

TEST(LogLinesTest, TwentyThousandLinesCostLittleMoreThanTheirText) {
  LogLines log;
  Expected expected;
  std::size_t characters = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "copying file dir" + std::to_string(i / 100) + "\\file" + std::to_string(i) + ".dat .. ";
    log.Add(line);
    log.AppendToLast(i % 9 ? "Ok" : "Error");
    expected.lines.push_back(line + (i % 9 ? "Ok" : "Error"));
    characters += expected.lines.back().size();
  }
  ExpectHolds(log, expected, "20,000 lines");
  // The text (about 0.7 MB), twelve bytes a line and at most one block not yet filled; the edit control
  // held the same log as UTF-16 with a record per line, several megabytes.
  EXPECT_LE(log.BytesHeld(), characters + 12 * 20000 + 64 * 1024 + 4096) << characters << " characters";
}

}  // namespace
