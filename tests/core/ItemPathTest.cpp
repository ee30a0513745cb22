// The one rule for relative paths: what the installer joins to its folders, and the fault of anything else.
#include "core/ItemPath.h"

#include <gtest/gtest.h>

#include <string>

#include "core/PathText.h"

namespace {

using core::PathFault;
using core::PathUse;

// Puts relative paths through core::CheckItemPath and checks the fault, the phrase made from it
// and, for an accepted path, the core::ItemPath it hands back. Whether the path is for a file or a
// folder changes the answer in a few cases, chiefly empty paths and backslashes at either end, so
// the tables state the use or give both results. FaultOf keeps just the fault for the tests that
// need no more, and Name turns it into words for the comparison and for the message of a failed
// one.
const char* Name(PathFault fault) {
  switch (fault) {
    case PathFault::None: return "ok";
    case PathFault::NoPath: return "no path";
    case PathFault::TooLong: return "too long";
    case PathFault::ParentFolder: return "parent folder";
    case PathFault::CurrentFolder: return "current folder";
    case PathFault::Colon: return "colon";
    case PathFault::ControlCharacter: return "control character";
    case PathFault::Slash: return "slash";
    case PathFault::ReservedCharacter: return "reserved character";
    case PathFault::EmptyName: return "empty name";
    case PathFault::TrailingDotOrBlank: return "trailing dot or blank";
    case PathFault::DeviceName: return "device name";
  }
  return "?";
}

// By default a file's path from a line that was read whole; cut says that the manifest line was
// longer than what was kept of it. No ItemPath is asked for.
PathFault FaultOf(const std::string& path, PathUse use = PathUse::File, bool cut = false) {
  return core::CheckItemPath(path, use, cut).fault;
}

TEST(ItemPath, ParentFoldersAreFoundAnywhere) {
  const struct { const char* path; bool parent; } cases[] = {
      {"..\\evil.dll", true},
      {"doc\\..\\..\\evil.dll", true},
      {"doc\\..", true},
      {"..", true},
      {"doc\\...\\x", true},   // Windows treats "..." like ".."
      {"doc\\.. \\x", true},   // trailing blanks are dropped by Windows too
      {"doc\\index.htm", false},
      {"doc\\..name\\x", false},
      {"doc\\name..\\x", false},
      {".\\x", false},
      {"a..b", false},
  };
  // false means only that the fault is not ParentFolder, not that the path is accepted: ".\x" is
  // refused too, but as the current folder.
  for (const auto& c : cases) {
    EXPECT_EQ(FaultOf(c.path) == PathFault::ParentFolder, c.parent) << "path: " << c.path << ": " << Name(FaultOf(c.path));
  }
  // '/' is no separator of the rule: such a path is refused for the slash, "../" included.
  EXPECT_STREQ(Name(FaultOf("doc/../x")), "slash");
}

TEST(ItemPath, PathsThatMustNotBeJoinedToAFolder) {
  // The paths are std::string for the row with a NUL, whose length of 7 is given so that "b.txt"
  // is not lost. "a\x7F" "b" is written in two pieces because a hex escape takes in every hex
  // digit that follows, the b included.
  const struct { std::string path; bool refused; } cases[] = {
      {"doc\\English\\index.htm", false},
      {"", false},                        // a bare "D": the destination itself
      {"doc\\", false},
      {"a b\\\xE9t\xE9.txt", false},      // blanks and ANSI letters are text
      {"a\x7F" "b", false},               // DEL is a legal name character
      {"..\\evil.dll", true},
      {"C:\\Windows\\evil.dll", true},    // a drive
      {"C:x", true},                      // a drive-relative path
      {"a.txt:stream", true},             // an alternate data stream
      {"x:y\\z", true},
      {std::string("a\0b.txt", 7), true},  // the system would stop reading the name at the NUL
      {"a\tb.txt", true},
      {"doc\\\x01", true},
      {"a\x1F", true},
  };
  for (const auto& c : cases) {
    // Checked as folders because the empty path and "doc\" are accepted only there; as files they
    // fail with "no path" and "empty name".
    const PathFault fault = FaultOf(c.path, PathUse::Folder);
    // Some rows hold control characters, so the message shows the path through PrintableText.
    EXPECT_EQ(fault != PathFault::None, c.refused) << "path: " << core::PrintableText(c.path) << ": " << Name(fault);
  }
}

// Every fault, with the first one a path shows; where a folder and a file differ, both.
TEST(ItemPath, WhatWindowsCannotHoldIsRefusedByTheRule) {
  // 251 + 4 = 255 characters, the longest path accepted; the row that adds an "x" has 256 and is
  // too long.
  const std::string at255 = std::string(251, 'a') + ".txt";
  const struct {
    std::string path;
    // One backslash at the start is forgiven for a file, so "\tarnwick.exe" passes, while "\\x"
    // still has an empty name after the first is taken off.
    const char* file;    // the fault as a file item's path
    // A folder may be empty or end in one backslash, but it may not start with one.
    const char* folder;  // as a folder item's
  } cases[] = {
      {"tarnwick.exe", "ok", "ok"},
      {"doc\\English\\index.htm", "ok", "ok"},
      {" leading blank.txt", "ok", "ok"},
      {"com0", "ok", "ok"},
      {"console.txt", "ok", "ok"},
      {"nul-ish\\lpt10", "ok", "ok"},
      {at255, "ok", "ok"},
      {"", "no path", "ok"},
      {"doc\\", "empty name", "ok"},
      {"\\tarnwick.exe", "ok", "empty name"},  // a file's doubled backslash after the destination is one
      {"\\\\x", "empty name", "empty name"},
      {"doc\\\\a", "empty name", "empty name"},
      {"\\", "empty name", "empty name"},
      {at255 + "x", "too long", "too long"},
      {"..\\x", "parent folder", "parent folder"},
      {".\\x", "current folder", "current folder"},
      {"doc\\.\\index.htm", "current folder", "current folder"},
      {"C:\\boot.ini", "colon", "colon"},
      {"a.txt:s", "colon", "colon"},
      {"a\x01" "b.txt", "control character", "control character"},
      {"a\tb", "control character", "control character"},
      {"doc/index.htm", "slash", "slash"},
      {"what?.txt", "reserved character", "reserved character"},
      {"a*", "reserved character", "reserved character"},
      {"a<b", "reserved character", "reserved character"},
      {"a>b", "reserved character", "reserved character"},
      {"a|b", "reserved character", "reserved character"},
      {"say\"hi\"", "reserved character", "reserved character"},
      {"trailing.", "trailing dot or blank", "trailing dot or blank"},
      {"dir.\\a.txt", "trailing dot or blank", "trailing dot or blank"},
      {"dir \\a.txt", "trailing dot or blank", "trailing dot or blank"},
      {"con", "device name", "device name"},
      {"CON", "device name", "device name"},
      {"nul.txt", "device name", "device name"},
      {"d\\com1.log", "device name", "device name"},
      {"lpt1", "device name", "device name"},
      {"Aux.tar.gz", "device name", "device name"},
  };
  // A device name counts only when it is the whole part before the first dot, in either case:
  // "Aux.tar.gz" is refused, while "console.txt", "com0" and "lpt10" are ordinary names.
  for (const auto& c : cases) {
    EXPECT_STREQ(Name(FaultOf(c.path, PathUse::File)), c.file) << "file: " << core::PrintableText(c.path);
    EXPECT_STREQ(Name(FaultOf(c.path, PathUse::Folder)), c.folder) << "folder: " << core::PrintableText(c.path);
  }
  // A manifest line cut at 255 characters is too long whatever is left of it.
  EXPECT_STREQ(Name(FaultOf(at255, PathUse::File, true)), "too long");
}

TEST(ItemPath, ACheckedPathKnowsItsFolder) {
  // Relative() drops the one backslash a file's path may start with, while Text() keeps it.
  // Folder() is what stands before a file's last backslash, or the folder item itself without a
  // closing backslash: "doc\" gives "doc", and a file directly in the destination gives an empty
  // text.
  const struct {
    const char* text;
    PathUse use;
    const char* relative;
    const char* folder;
  } cases[] = {
      {"doc\\English\\index.htm", PathUse::File, "doc\\English\\index.htm", "doc\\English"},
      {"tarnwick.exe", PathUse::File, "tarnwick.exe", ""},
      {"\\tarnwick.exe", PathUse::File, "tarnwick.exe", ""},
      {"doc\\English", PathUse::Folder, "doc\\English", "doc\\English"},
      {"doc\\", PathUse::Folder, "doc\\", "doc"},
      {"", PathUse::Folder, "", ""},
  };
  for (const auto& c : cases) {
    // Made anew for each row, so a value left from the row before cannot hide a check that filled
    // in nothing.
    std::optional<core::ItemPath> path;
    // These two are assertions because the lines after them dereference path, which is undefined
    // when it is empty.
    ASSERT_TRUE(core::CheckItemPath(c.text, c.use, false, &path).Ok()) << c.text;
    ASSERT_TRUE(path.has_value()) << c.text;
    EXPECT_EQ(path->Text(), c.text);
    EXPECT_EQ(path->Relative(), c.relative) << c.text;
    EXPECT_EQ(path->Folder(), c.folder) << c.text;
  }
  std::optional<core::ItemPath> refused;
  EXPECT_FALSE(core::CheckItemPath("..\\x", PathUse::File, false, &refused).Ok());
  EXPECT_FALSE(refused.has_value()) << "a refused path gives no ItemPath";
}

TEST(ItemPath, FaultsInAPhraseEveryToolUses) {
  const struct {
    std::string path;
    const char* text;
  } cases[] = {
      {std::string(256, 'a'), "256 characters; the installer reads at most 255 and would cut the rest"},
      {"..\\x", "\"..\" in the path"},
      {".\\x", "\".\" in the path"},
      {"C:x", "':' is not allowed in Windows file names (a colon names a drive or a stream)"},
      {"a\tb", "control character in a name"},
      {"a?b", "'?' is not allowed in Windows file names"},
      {"a/b", "'/' is not allowed in Windows file names"},
      {"a\\\\b", "empty name between backslashes"},
      {"dir.\\a", "Windows drops the blank or dot at the end of \"dir.\""},
      {"doc\\nul.txt", "\"nul.txt\" is a device name on Windows"},
  };
  // The whole result goes to PathFaultText, not just the fault that FaultOf returns, because the
  // phrases quote details: the length 256, the character '?', the name "nul.txt". The text must
  // match in full, so a change of wording has to be made here too.
  for (const auto& c : cases) {
    EXPECT_EQ(core::PathFaultText(core::CheckItemPath(c.path, PathUse::File, false)), c.text)
        << core::PrintableText(c.path);
  }
}

}  // namespace
