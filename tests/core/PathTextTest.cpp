// Path text rules and the "/t" switch, as tables of cases.
#include "core/PathText.h"

#include <gtest/gtest.h>

namespace {

// Compares the results of core's path functions with literal texts, flags and lengths. Paths go in
// and come out as plain text, so the folders, servers and drives named here need not exist. The
// tests share no state and may run in any order. In the tables each row is a separate expectation
// that prints its input, so one failing row neither hides the others nor stays anonymous.
TEST(PathText, DirectoryPartKeepsEverythingUpToLastBackslashOrColon) {
  const struct { const char* path; const char* dir; } cases[] = {
      {"C:\\Program Files\\Tarnwick\\tarnwick.exe", "C:\\Program Files\\Tarnwick\\"},
      {"C:\\Tarnwick\\", "C:\\Tarnwick\\"},
      {"C:tarnwick.exe", "C:"},
      {"C:\\", "C:\\"},
      {"tarnwick.exe", ""},
      {"", ""},
      {"\\\\server\\share\\a.exe", "\\\\server\\share\\"},
      {"a:b\\c", "a:b\\"},
      {"dir/with/slashes", ""},  // only backslashes and colons separate
  };
  for (const auto& c : cases) EXPECT_EQ(core::DirectoryPart(c.path), c.dir) << "path: " << c.path;
}

TEST(PathText, TrailingBackslashIsAppendedOnce) {
  // "C:" becoming "C:\" changes the meaning from the drive's current folder to its root. Empty
  // text stays empty, because a lone backslash would turn "no folder" into the root of the current
  // drive.
  EXPECT_EQ(core::WithTrailingBackslash("C:\\Tarnwick"), "C:\\Tarnwick\\");
  EXPECT_EQ(core::WithTrailingBackslash("C:\\Tarnwick\\"), "C:\\Tarnwick\\");
  EXPECT_EQ(core::WithTrailingBackslash("C:"), "C:\\");
  EXPECT_EQ(core::WithTrailingBackslash(""), "");
}

TEST(PathText, FileNameWithoutExtension) {
  EXPECT_EQ(core::FileNameWithoutExtension("C:\\dist\\setup.exe"), "setup");
  // Only the text from the last dot on is cut. In ".hidden" that dot is the first character and
  // belongs to the name, as cutting there would leave nothing.
  EXPECT_EQ(core::FileNameWithoutExtension("C:\\dist\\my.setup.exe"), "my.setup");
  EXPECT_EQ(core::FileNameWithoutExtension("setup"), "setup");
  EXPECT_EQ(core::FileNameWithoutExtension("C:\\dist\\.hidden"), ".hidden");
}

TEST(PathText, NamesAndFolderLevels) {
  EXPECT_EQ(core::SplitNames(""), (std::vector<std::string>{""}));
  // Splitting n backslashes gives n + 1 names: the three here give four, two of them empty. Even
  // empty text yields one empty name, whereas FolderLevels yields no level for it.
  EXPECT_EQ(core::SplitNames("a\\\\b\\"), (std::vector<std::string>{"a", "", "b", ""}));
  // Each level repeats its parent's full text and parents come first, so folders can be created in
  // the order returned. A trailing backslash adds no level.
  EXPECT_EQ(core::FolderLevels("a\\b\\c"), (std::vector<std::string>{"a", "a\\b", "a\\b\\c"}));
  EXPECT_EQ(core::FolderLevels("a\\b\\"), (std::vector<std::string>{"a", "a\\b"}));
  EXPECT_EQ(core::FolderLevels(""), (std::vector<std::string>{}));
  EXPECT_EQ(core::FoldCase("Doc\\\xC9T\xC9.TXT"), "doc\\\xC9t\xC9.txt") << "only ASCII letters are folded";
  // The length 10 is given because the string would otherwise end at the \0. Bytes 0x00, 0x09 and
  // 0x1F each become one "?", so the length is kept; 0x7F and 0xE9 pass unchanged.
  EXPECT_EQ(core::PrintableText(std::string("a\0b\tc\x1F\x7F\xE9 d", 10)), "a?b?c?\x7F\xE9 d");
}

TEST(PathText, TrimBlanksAndAbsoluteDestinations) {
  EXPECT_EQ(core::TrimBlanks("  \tC:\\Program Files\\Tarnwick \t "), "C:\\Program Files\\Tarnwick");
  EXPECT_EQ(core::TrimBlanks(" \t "), "");
  EXPECT_EQ(core::TrimBlanks("x"), "x");

  const struct { const char* path; bool absolute; } cases[] = {
      {"C:\\Program Files\\Tarnwick", true},
      {"c:\\", true},
      {"Z:\\a\\", true},
      {"\\\\server\\share", true},
      {"\\\\server\\share\\Tarnwick", true},
      {"\\\\10.0.0.1\\c$\\Tarnwick\\", true},
      {"Tarnwick", false},                 // relative to the current folder: the distribution itself
      {"C:Tarnwick", false},               // relative to drive C's current folder
      {"C:", false},
      {"\\Tarnwick", false},               // relative to the current drive
      {"\\\\server", false},
      {"\\\\server\\", false},
      {"\\\\\\share", false},
      {"\\\\.\\C:\\x", false},             // device and raw paths are no server's share
      {"\\\\?\\C:\\x", false},
      {"1:\\x", false},
      {"C:/Tarnwick", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(core::IsAbsoluteDestination(c.path), c.absolute) << "path: " << c.path;
}

TEST(PathText, TestSwitchCountsOnlyAsTheSoleExactArgument) {
  using Args = std::vector<std::string>;
  const struct { Args args; bool on; } cases[] = {
      {{"/t"}, true},
      {{}, false},
      {{"/T"}, false},
      {{"/t", "x"}, false},
      {{"x", "/t"}, false},
      {{"-t"}, false},
      {{"/t "}, false},
      {{"/test"}, false},
  };
  for (const auto& c : cases) {
    std::string joined;
    // The brackets make a blank inside an argument visible, as in "[/t ]".
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(core::IsTestSwitch(c.args), c.on) << "args: " << joined;
  }
}

}  // namespace

// Where a folder walk starts (MakeDirPath) and which folder an uninstall must never remove.
TEST(PathText, RootsOfFullPathsAndTrailingBackslashes) {
  const struct {
    const char* path;
    // Number of leading characters that form the root, 0 when there is none. For "\\server\share\"
    // that is 2 + 6 + 1 + 5 + 1 = 15.
    std::size_t root;
  } cases[] = {
      {"C:\\Program Files\\Tarnwick\\", 3},
      {"C:\\", 3},
      {"C:", 0},                                 // no backslash: relative to drive C's current folder
      {"\\\\server\\share\\Tarnwick\\", 15},     // up to and with the backslash after the share
      {"\\\\server\\share\\", 15},
      {"\\\\server\\share", 14},                 // the whole text when that backslash is missing
      {"\\\\server\\", 9},
      {"\\\\server", 8},
      {"Tarnwick\\", 0},
      {"\\Tarnwick\\", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(core::RootLength(c.path), c.root) << "path: " << c.path;

  EXPECT_EQ(core::WithoutTrailingBackslashes("C:\\a\\\\"), "C:\\a");
  // The root's own backslash goes too, and RootLength of the "C:" that is left is 0, so take the
  // root's length before stripping.
  EXPECT_EQ(core::WithoutTrailingBackslashes("C:\\"), "C:");
  EXPECT_EQ(core::WithoutTrailingBackslashes("a\\b"), "a\\b");
  EXPECT_EQ(core::WithoutTrailingBackslashes("\\\\"), "");
}
