// setup.sha256: which lines are read and how, the malformed line reported, lookups, and what is written.
#include "core/Checksums.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts checksum text held in memory through core::ChecksumFile::Parse and checks the entries,
// problems and lookups that come back, then parses again what core::WriteChecksumFile made. The
// lines are built from two digests of 64 lower-case hex digits, so a table row can spoil one part,
// such as the digest's length or the blanks after it, and leave the rest valid. Upper gives the
// same digest in the other case, for the checks that reading and writing both end in lower case.
// Each test parses its own text, so their order does not matter.
const std::string kA = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

std::string Upper(std::string text) {
  // std::toupper is undefined for a negative value other than EOF, which a plain char may hold, so
  // the cast to unsigned char comes first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(Checksums, GoodLines) {
  const struct {
    const char* name;
    std::string line;
    std::string path;  // as stored
  } cases[] = {
      {"sha256sum text mode", kA + "  tarnwick.exe", "tarnwick.exe"},
      {"binary mode marker", kA + " *tarnwick.exe", "tarnwick.exe"},
      {"forward slashes", kA + "  doc/English/index.htm", "doc\\English\\index.htm"},
      {"backslashes", kA + "  doc\\English\\index.htm", "doc\\English\\index.htm"},
      {"upper-case hex", Upper(kA) + "  data/hosts.txt", "data\\hosts.txt"},
      {"blanks inside the name", kA + "  my notes.txt", "my notes.txt"},
      {"a blank starting the name", kA + "   lead.txt", " lead.txt"},
  };
  for (const auto& c : cases) {
    // Each line is read with LF, with CRLF and with no line end at all: a '\r' must not stay in
    // the path, and a last line without its newline still counts as an entry.
    for (const char* end : {"\n", "\r\n", ""}) {
      const core::ChecksumFile file = core::ChecksumFile::Parse(c.line + end);
      EXPECT_FALSE(file.Malformed()) << c.name << ": line " << file.ErrorLine() << ": " << file.Error();
      // An assertion, not an expectation: the lines below index the first entry, which must exist.
      ASSERT_EQ(file.Entries().size(), 1u) << c.name;
      // Exactly two characters part digest and path, so in the row with three blanks the third
      // belongs to the name and is kept.
      EXPECT_EQ(file.Entries()[0].path, c.path) << c.name;
      EXPECT_EQ(file.Entries()[0].digest, kA) << c.name << ": the digest is kept in lower case";
      EXPECT_EQ(file.Entries()[0].line, 1) << c.name;
    }
  }
}

TEST(Checksums, MalformedLineIsReportedWithItsNumber) {
  const struct {
    const char* name;
    std::string line;
    // Only a part, so the rest of the wording may change without breaking the row.
    const char* error;  // a part of the message
  } cases[] = {
      {"empty line", "", "64 hex digits"},
      {"short digest", kA.substr(1) + "  a.txt", "64 hex digits"},
      {"long digest", kA + "0  a.txt", "more than 64"},
      {"not hex", "g" + kA.substr(1) + "  a.txt", "64 hex digits"},
      {"one blank", kA + " a.txt", "two blanks"},
      {"tab", kA + "\t\ta.txt", "two blanks"},
      {"no path", kA + "  ", "no path"},
      {"absolute", kA + "  /etc/passwd", "starts with a separator"},
      {"parent", kA + "  doc/../../x.txt", "\"..\""},
      {"current folder", kA + "  ./a.txt", "\".\""},
      // The system drops trailing dots and blanks: these are ".." too (found by the fuzz target).
      {"three dots", kA + "  doc/.../x.txt", "\"...\""},
      {"dots and a blank", kA + "  doc/.. /x.txt", "\".. \""},
      {"a dot and a blank", kA + "  . /a.txt", "\". \""},
      {"empty name", kA + "  doc//a.txt", "empty name"},
      {"drive", kA + "  C:a.txt", "colon"},
      {"control character", kA + "  a\tb.txt", "control character"},
      {"listed twice, other case and separator", kA + "  DOC\\A.txt", "listed twice (first on line 1)"},
  };
  for (const auto& c : cases) {
    // A good line before and after: the number is the malformed line's, the good lines are still read.
    const std::string text = kA + "  doc/a.txt\r\n" + c.line + "\r\n" + kB + "  z.txt\r\n";
    const core::ChecksumFile file = core::ChecksumFile::Parse(text);
    EXPECT_TRUE(file.Malformed()) << c.name;
    EXPECT_EQ(file.ErrorLine(), 2) << c.name;
    EXPECT_NE(file.Error().find(c.error), std::string::npos) << c.name << ": " << file.Error();
    // The first of two equal paths stays listed, so this lookup also holds in the "listed twice"
    // row.
    EXPECT_NE(file.Find("doc/a.txt"), nullptr) << c.name;
    EXPECT_NE(file.Find("z.txt"), nullptr) << c.name;
  }
}

TEST(Checksums, TheFirstMalformedLineIsTheErrorAndEveryOneIsKept) {
  const core::ChecksumFile file = core::ChecksumFile::Parse(kA + "  a.txt\nbad\n" + kB + "  b.txt\nworse\n");
  EXPECT_EQ(file.ErrorLine(), 2);
  ASSERT_EQ(file.Problems().size(), 2u);
  EXPECT_EQ(file.Problems()[1].line, 4);
  EXPECT_EQ(file.Entries().size(), 2u);
  EXPECT_FALSE(core::ChecksumFile::Parse(kA + "  a.txt\n").Malformed());
  EXPECT_EQ(core::ChecksumFile::Parse(kA + "  a.txt\n").Error(), "");
}

TEST(Checksums, FindIgnoresCaseAndSeparator) {
  const core::ChecksumFile file = core::ChecksumFile::Parse(kA + "  Doc/English/Index.htm\n" + kB + "  readme.txt\n");
  for (const char* path : {"Doc/English/Index.htm", "doc\\english\\index.htm", "DOC/ENGLISH\\INDEX.HTM"}) {
    const core::ChecksumEntry* entry = file.Find(path);
    ASSERT_NE(entry, nullptr) << path;
    EXPECT_EQ(entry->digest, kA) << path;
    EXPECT_EQ(entry->line, 1) << path;
  }
  EXPECT_EQ(file.Find("readme.txt")->line, 2);
  EXPECT_EQ(file.Find("doc/English"), nullptr) << "a folder is not a listed file";
  EXPECT_EQ(file.Find("index.htm"), nullptr) << "a name is found only with its folders";
}

TEST(Checksums, WrittenFileIsSortedWithSlashesAndReadsBack) {
  // The input is unsorted, uses backslashes and has one upper-case digest, so the writer has to
  // change all three.
  const std::string text = core::WriteChecksumFile(
      {{"tarnwick.exe", kA}, {"doc\\English\\index.htm", Upper(kB)}, {"data\\hosts.txt", kA}, {"Zeta.txt", kB}});
  // 'Z' is 0x5A and 'd' is 0x64, so Zeta.txt comes before data/hosts.txt, which a sort that
  // ignores case would put first.
  EXPECT_EQ(text, kB + "  Zeta.txt\n" + kA + "  data/hosts.txt\n" + kB + "  doc/English/index.htm\n" + kA +
                      "  tarnwick.exe\n")
      << "byte order (upper case first), lower-case hex, forward slashes, LF";
  const core::ChecksumFile file = core::ChecksumFile::Parse(text);
  EXPECT_FALSE(file.Malformed()) << file.Error();
  EXPECT_EQ(file.Entries().size(), 4u);
  EXPECT_EQ(core::WriteChecksumFile({}), "");
}

}  // namespace
