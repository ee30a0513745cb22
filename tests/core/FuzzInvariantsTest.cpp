// The fuzz targets' promises on hand-made inputs: the inputs a person or an attacker would try first keep
// them, and each rule for an accepted value sees what it looks for.
#include "tests/fuzz/Invariants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the rules of the fuzz targets without a fuzzer. The functions ending in Breaks take a raw
// input, good or bad, and return an empty text when parsing it kept every promise, or else what
// was broken. Those ending in Fault judge one value as if it had been accepted; they get wrong
// values too, because a rule that found nothing would otherwise pass unnoticed.
const std::string kA(64, 'a');
// 32 + 32 = 64 characters: a valid digest with upper-case letters, so reading it has to change it.
const std::string kUpper = std::string(32, 'F') + std::string(32, '0');

TEST(FuzzInvariants, ChecksumFilesKeepThem) {
  const std::string inputs[] = {
      "",
      "\n",
      "\r\n\r\n",
      kA + "  tarnwick.exe\n" + kUpper + "  doc/English/index.htm\r\n" + kA + " *data\\hosts.txt",
      kA + "  a.txt\n" + kUpper + "  A.TXT\n",  // listed twice, in another case
      kA + "  ../up\n" + kA + "  doc/.../x\n" + kA + "  doc/.. /x\n" + kA + "  ./a\n" + kA + "  . /a\n",
      kA + "  /abs\n" + kA + "  \\abs\n" + kA + "  C:x\n" + kA + "  a//b\n" + kA + "  a\\\\b\n" + kA + "  \n",
      kA + "   lead blank\n" + kA + "  trail blank \n" + kA + "  tab\tname\n" + kA + "  a\rb\n",
      kA + "a  long digest\n" + kA.substr(1) + "  short\n" + kA + "\t\tx\n" + "not a line at all",
      kA + "  " + std::string(300, 'x') + "\n" + kA + "  \xE4\xF6\xFC.txt\n",
  };
  // Many of these lines are malformed, which is no failure here: a refusal keeps the promises as
  // well as an entry does.
  for (const std::string& text : inputs) {
    EXPECT_EQ(fuzz::ChecksumFileBreaks(text), "") << text;
  }
}

TEST(FuzzInvariants, AcceptedChecksumPathsStayInsideTheFolder) {
  // Only a name made up of dots and blanks alone is a dot folder, so "...a" and "a." pass;
  // core::CheckItemPath is stricter and refuses the trailing dot.
  for (const char* good : {"a", "doc\\English\\index.htm", "a b", "...a", "a.", ".a"}) {
    EXPECT_EQ(fuzz::AcceptedChecksumPathFault(good), "") << good;
  }
  // These are judged in their stored form, where the separator is a backslash; "a/b" is therefore
  // wrong here although a checksum file may contain it.
  for (const char* bad : {"", "a/b", "\\a", "a\\\\b", "a\\", "a\\..\\b", "..", "...", ".. ", ".", "a:b", "a\x01"}) {
    EXPECT_NE(fuzz::AcceptedChecksumPathFault(bad), "") << bad;
  }
}

TEST(FuzzInvariants, CommandLinesKeepThem) {
  // The last row gives its length, 17, so that the NUL and the "b" after it are part of the input.
  const std::string inputs[] = {
      "",
      "setup.exe",
      "\"C:\\setup.exe\" /VERYSILENT /ALLUSERS /DIR=\"C:\\Program Files\\Tarnwick\\\" /LOG=C:\\l.txt",
      "setup /SILENT /VERYSILENT /UPDATE /TASKS=desktopicon,,RUNPROGRAM /LOG=\" x y \"",
      "setup /dir=C:\\A /DIR=c:\\a /TASKS=runprogram /TASKS=RunProgram",  // the same twice
      "setup /DIR=C:\\A /DIR=C:\\B",                                      // not the same twice
      "setup /UNINSTALL /UPDATE /TASKS=",
      "setup /VERYSILENT=1 /TASKS /DIR= /LOG /t /T /? \"\" bare",
      "setup \"unbalanced /DIR=C:\\x",
      "setup\t/DIR=\"a\"\"b\"\t\"/LOG=c d\"",
      std::string("setup /DIR=C:\\a\r\nExit code: 0 /LOG=\x01\x1f"),
      std::string("setup /DIR=C:\\a\0b", 17),
  };
  for (const std::string& line : inputs) {
    EXPECT_EQ(fuzz::CommandLineBreaks(line), "") << line;
  }
}

TEST(FuzzInvariants, DestinationsKeepThem) {
  const std::string inputs[] = {
      "",
      " \t",
      "C:\\Program Files\\Tarnwick",
      " c:/a//b/ ",
      "C:\\",
      "C:",
      "\\\\srv\\share",
      "\\\\srv\\share\\\\Tarnwick\\",
      "\\\\srv\\..\\x",
      "\\\\..\\share",
      "\\\\.\\pipe\\x",
      "\\\\?\\C:\\x",
      "C:\\x\\..\\..\\windows",
      "C:\\a\\... \\b",
      "C:\\a\\.\\b",
      "C:\\a:b",
      "C:\\a\r\nb",
      "relative\\path",
      "C:relative",
      "\\\\server",
      "\\\\\\share",
      "C:\\a b \\c. \\",
  };
  for (const std::string& typed : inputs) {
    EXPECT_EQ(fuzz::DestinationBreaks(typed), "") << typed;
  }
}

TEST(FuzzInvariants, AcceptedDestinationsAreFullPathsWithoutDotFolders) {
  for (const char* good : {"C:\\", "C:\\Program Files\\Tarnwick\\", "\\\\srv\\share\\", "\\\\srv\\share\\a\\", "C:\\a.\\"}) {
    EXPECT_EQ(fuzz::AcceptedDestinationFault(good), "") << good;
  }
  // An accepted path is in its final form: "C:\a" fails for the missing last backslash, "C:/a/"
  // for its slashes, and "\\srv\" because it names no share.
  for (const char* bad : {"C:\\a", "C:\\a\\..\\", "C:\\a\\. \\", "C:\\a\\\\b\\", "\\\\.\\pipe\\", "\\\\?\\C\\",
                          "\\\\srv\\..\\", "\\\\..\\share\\", "C:/a/", "C:\\a:b\\", "relative\\", "\\\\srv\\\\",
                          "\\\\srv\\", "C:\\a*\\", "C:\\a\x01\\", ""}) {
    EXPECT_NE(fuzz::AcceptedDestinationFault(bad), "") << bad;
  }
}

}  // namespace
