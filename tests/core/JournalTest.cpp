// The journal's text: what a run writes reads back as written, a line cut by a kill is left out, and
// nothing a writer of the destination could put in one leads outside it.
#include "core/Journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::JournalEntry;
using Kind = core::JournalEntry::Kind;

const std::string kHeader = std::string(core::kJournalHeader) + "\r\n";
const char kAside[] = "tws0123456789abcdef.tmp";
const char kTemp[] = "twsfedcba9876543210.tmp";

JournalEntry Entry(Kind kind, const std::string& path, const std::string& aside = "", const std::string& temp = "") {
  JournalEntry entry;
  entry.kind = kind;
  entry.path = path;
  entry.aside = aside;
  entry.temp = temp;
  return entry;
}

TEST(JournalText, WhatARunRecordsReadsBackInOrder) {
  const std::vector<JournalEntry> entries = {
      Entry(Kind::Folder, ""),
      Entry(Kind::Folder, "doc"),
      Entry(Kind::Folder, "doc\\English"),
      Entry(Kind::NewFile, "doc\\English\\index.htm"),
      Entry(Kind::Replaced, "tarnwick.exe", kAside, kTemp),
      Entry(Kind::Pending, "tarnwick.exe", "", kTemp),
      Entry(Kind::Commit, ""),
  };
  const std::string text = kHeader + core::JournalText(entries);
  EXPECT_EQ(core::JournalText({entries[4]}), std::string("R tarnwick.exe\t") + kAside + "\t" + kTemp + "\r\n");
  const core::ParsedJournal parsed = core::ParseJournal(text);
  EXPECT_TRUE(parsed.headed);
  EXPECT_TRUE(parsed.valid);
  EXPECT_TRUE(parsed.committed);
  EXPECT_EQ(parsed.entries, entries);
}

TEST(JournalText, ALastLineCutShortByAKillIsLeftOut) {
  const std::string whole = kHeader + core::JournalText({Entry(Kind::NewFile, "a.txt")});
  // Cut anywhere inside the second entry: "b.tx" would name another file, and "N " none at all.
  const std::string second = core::JournalText({Entry(Kind::NewFile, "b.txt")});
  for (std::size_t cut = 0; cut < second.size(); ++cut) {
    const core::ParsedJournal parsed = core::ParseJournal(whole + second.substr(0, cut));
    ASSERT_EQ(parsed.entries.size(), 1u) << cut;
    EXPECT_EQ(parsed.entries[0].path, "a.txt");
    EXPECT_TRUE(parsed.valid) << cut;
  }
  // A commit cut before its line end is no commit: the run is undone, not finished.
  EXPECT_FALSE(core::ParseJournal(whole + "C").committed);
  // The header itself cut short: nothing recorded, and the file is not taken for a journal.
  EXPECT_FALSE(core::ParseJournal(kHeader.substr(0, 10)).headed);
}

// A run killed between making its journal and writing its first line leaves it empty; a power loss may cut
// that line: either is a journal that recorded nothing. A whole first line, or other text, is not.
TEST(JournalText, AJournalCutInItsFirstLineRecordedNothing) {
  for (std::size_t cut = 0; cut < kHeader.size(); ++cut) {
    const core::ParsedJournal parsed = core::ParseJournal(kHeader.substr(0, cut));
    EXPECT_TRUE(parsed.headerCut) << cut;
    EXPECT_FALSE(parsed.headed) << cut;
    EXPECT_TRUE(parsed.entries.empty()) << cut;
  }
  for (const std::string& text : {kHeader, kHeader + "N a.txt", std::string("my notes"),
                                  std::string("tarnwick-setup journal 2"), kHeader.substr(0, 10) + "x"}) {
    EXPECT_FALSE(core::ParseJournal(text).headerCut) << text;
  }
}

TEST(JournalText, AFileOfThatNameThatIsNoJournalIsNotOne) {
  for (const std::string& text : {std::string("my notes\r\nN a.txt\r\n"), std::string(),
                                 std::string("tarnwick-setup journal 2\r\nN a.txt\r\n")}) {
    const core::ParsedJournal parsed = core::ParseJournal(text);
    EXPECT_FALSE(parsed.headed) << text;
    EXPECT_TRUE(parsed.entries.empty()) << text;
  }
}

// Whoever can write the destination can write a journal, and a start as the system account undoes it:
// no entry may name anything but a path below the destination and the run's own temporary names.
TEST(JournalText, EntriesThatCouldLeadOutsideTheDestinationAreRefused) {
  const std::vector<std::string> refused = {
      "N ..\\..\\Windows\\win.ini",
      "N C:\\Windows\\win.ini",
      "N \\\\server\\share\\a.txt",
      "N \\a.txt",
      "N doc\\.\\a.txt",
      "N a.txt:stream",
      "N nul",
      "N a/b.txt",
      "F ..",
      "F doc\\",
      "F C:\\",
      "R a.txt\t..\\b.txt\ttws0123456789abcdef.tmp",
      "R a.txt\ttws0123456789abcdef.tmp\tb.txt",
      "R a.txt\ttws0123456789abcdeg.tmp\ttws0123456789abcdef.tmp",
      "P a.txt\tc:\\x.tmp",
      "R a.txt\ttws0123456789abcdef.tmp",  // a field short
      "X a.txt",
      "Na.txt",
      "N ",
  };
  for (const std::string& line : refused) {
    const core::ParsedJournal parsed = core::ParseJournal(kHeader + line + "\r\nN kept.txt\r\n");
    EXPECT_FALSE(parsed.valid) << line;
    ASSERT_EQ(parsed.entries.size(), 1u) << line;
    EXPECT_EQ(parsed.entries[0].path, "kept.txt") << line;
  }
}

}  // namespace
