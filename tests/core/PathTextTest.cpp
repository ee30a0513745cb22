// Path text rules and the "/t" switch, as tables of cases.
#include "core/PathText.h"

#include <gtest/gtest.h>

namespace {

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
  EXPECT_EQ(core::WithTrailingBackslash("C:\\Tarnwick"), "C:\\Tarnwick\\");
  EXPECT_EQ(core::WithTrailingBackslash("C:\\Tarnwick\\"), "C:\\Tarnwick\\");
  EXPECT_EQ(core::WithTrailingBackslash("C:"), "C:\\");
  EXPECT_EQ(core::WithTrailingBackslash(""), "");
}

TEST(PathText, FileNameWithoutExtension) {
  EXPECT_EQ(core::FileNameWithoutExtension("C:\\dist\\setup.exe"), "setup");
  EXPECT_EQ(core::FileNameWithoutExtension("C:\\dist\\my.setup.exe"), "my.setup");
  EXPECT_EQ(core::FileNameWithoutExtension("setup"), "setup");
  EXPECT_EQ(core::FileNameWithoutExtension("C:\\dist\\.hidden"), ".hidden");
}

TEST(PathText, ParentComponentsAreFoundAnywhere) {
  const struct { const char* path; bool parent; } cases[] = {
      {"..\\evil.dll", true},
      {"doc\\..\\..\\evil.dll", true},
      {"doc\\..", true},
      {"..", true},
      {"doc/../x", true},
      {"doc\\...\\x", true},   // Windows treats "..." like ".."
      {"doc\\.. \\x", true},   // trailing blanks are dropped by Windows too
      {"doc\\index.htm", false},
      {"doc\\..name\\x", false},
      {"doc\\name..\\x", false},
      {".\\x", false},
      {"", false},
      {"a..b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(core::HasParentComponent(c.path), c.parent) << "path: " << c.path;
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
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(core::IsTestSwitch(c.args), c.on) << "args: " << joined;
  }
}

}  // namespace
