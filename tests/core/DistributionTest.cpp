// Name patterns and the choice of entries a manifest lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Distribution.h"

namespace {

TEST(Distribution, GlobMatching) {
  const struct {
    const char* pattern;
    const char* path;
    bool matches;
  } cases[] = {
      // Without a backslash: the last name, in any folder.
      {"*.ini", "settings.ini", true},
      {"*.ini", "conf\\deep\\user.INI", true},
      {"*.ini", "conf.ini\\readme.txt", false},
      {"hosts.txt", "conf\\hosts.txt", true},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"*", "doc\\x\\y", true},
      // With a backslash (or "/"): the whole path; "*" stays within a name, "**" crosses folders.
      {"conf\\*.ini", "conf\\user.ini", true},
      {"conf\\*.ini", "conf\\sub\\user.ini", false},
      {"conf\\*.ini", "other\\conf\\user.ini", false},
      {"conf/*", "CONF\\Hosts.txt", true},
      {"conf\\**", "conf\\sub\\user.ini", true},
      {"**\\*.htm", "doc\\en\\index.htm", true},
      {"**\\*.htm", "index.htm", false},
      {"doc\\?\\a", "doc\\\\\\a", false},  // "?" is never a backslash
      {"a*b*c*d*e*f*g", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"", "", true},
      {"", "a", false},
      {"***", "a\\b", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::MatchesGlob(c.pattern, c.path), c.matches) << "case: " << c.pattern << " on " << c.path;
  }
}

TEST(Distribution, PayloadLeavesOutTheInstallerItsFilesAndExcludedEntries) {
  using core::DistributionEntry;
  // The installer, its manifest and its checksum file are left out only at the top of the folder,
  // in any letter case. The same names under "tools" and "doc" are ordinary entries and must stay.
  const std::vector<DistributionEntry> folder = {
      {"Setup.EXE", 1, false},        {"setup.ini", 1, false},  {"tools", 0, true},
      {"tools\\setup.exe", 1, false}, {"build", 0, true},       {"build\\x", 0, true},
      {"build\\x\\a.obj", 1, false},  {"readme.txt", 1, false}, {"a.bak", 1, false},
      {"SETUP.sha256", 1, false},     {"doc\\setup.sha256", 1, false},
  };
  const struct {
    // A pattern that matches a folder takes everything below it along: "x" has no backslash, so it
    // matches the folder "build\x" and "a.obj" goes too, while "build" stays. "build\x\*" matches
    // just the contents, so the emptied folder "build\x" is kept.
    std::vector<std::string> exclude;
    std::vector<std::string> kept;
  } cases[] = {
      {{},
       {"tools", "tools\\setup.exe", "build", "build\\x", "build\\x\\a.obj", "readme.txt", "a.bak",
        "doc\\setup.sha256"}},
      {{"build"}, {"tools", "tools\\setup.exe", "readme.txt", "a.bak", "doc\\setup.sha256"}},
      {{"x", "*.bak"}, {"tools", "tools\\setup.exe", "build", "readme.txt", "doc\\setup.sha256"}},
      {{"build\\x\\*"},
       {"tools", "tools\\setup.exe", "build", "build\\x", "readme.txt", "a.bak", "doc\\setup.sha256"}},
  };
  for (const auto& c : cases) {
    // The kept paths are compared as a whole list, so the payload must also keep the order of the
    // folder listing.
    std::vector<std::string> kept;
    for (const auto& e : core::PayloadOf(folder, c.exclude)) kept.push_back(e.path);
    std::string patterns;
    for (const auto& p : c.exclude) patterns += p + " ";
    EXPECT_EQ(kept, c.kept) << "case: exclude " << patterns;
  }
}

}  // namespace
