// Tests of program start and system error texts, with a stand-in program that records how it was started.
#include "utils/Processes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/Driver.h"
#include "tests/win/ShellTestSupport.h"

using utils::RunProgram;
using utils::SysErrorText;
using utils::SysResult;

namespace {

// The stand-in program (MarkerProgram.cpp), built next to this test program.
std::string MarkerProgram() { return e2e::ModuleDirectory() + "tw_marker.exe"; }

class RunProgramTest : public ::testing::Test {
 protected:
  e2e::TempDir dir;
  // Blanks in both the program's folder and its name: only a quoted command line starts it.
  const std::string folder = dir.Join("Program Files\\Tar nwick");
  const std::string program = folder + "\\tarnwick now.exe";

  void SetUp() override {
    const auto bytes = e2e::ReadFile(MarkerProgram());
    ASSERT_TRUE(bytes.has_value()) << "stand-in program not built: " << MarkerProgram();
    ASSERT_TRUE(e2e::WriteFile(program, *bytes)) << program;
  }
};

TEST_F(RunProgramTest, MissingProgramFailsWithFileNotFound) {
  const SysResult started = RunProgram("\"" + folder + "\\no such program.exe\"", folder, false, SW_SHOWNORMAL);
  EXPECT_FALSE(started);
  EXPECT_EQ(started.code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << SysErrorText(started.code);
}

TEST_F(RunProgramTest, WaitsForTheProgramStartedInTheGivenFolderAsToldToShow) {
  // The stand-in writes its record only after the delay: a call that did not wait returns before it.
  const std::string commandLine = "\"" + program + "\" --delay=300 \"second argument\"";
  const std::string cwd = dir.Path();
  const SysResult started = RunProgram(commandLine, cwd, true, SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(started) << "error " << started.code;
  const auto record = testsupport::ReadStartRecord(program);
  ASSERT_TRUE(record.has_value()) << "RunProgram returned before the program ended";
  EXPECT_EQ(record->cwd, cwd);
  EXPECT_EQ(record->commandLine, commandLine);
  EXPECT_EQ(record->show, SW_SHOWMINNOACTIVE);
}

TEST_F(RunProgramTest, WithoutWaitStartsTheProgramAndReturns) {
  const SysResult started = RunProgram("\"" + program + "\"", folder + "\\", false, SW_SHOWNORMAL);
  ASSERT_TRUE(started) << "error " << started.code;
  ASSERT_TRUE(e2e::WaitUntil([&] { return testsupport::ReadStartRecord(program).has_value(); }))
      << "the program never wrote its record";
  const auto record = testsupport::ReadStartRecord(program);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->cwd, folder) << "current directory";
  EXPECT_EQ(record->show, SW_SHOWNORMAL);
  // The program may still be closing; the folder goes once it has.
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::RemoveTree(dir.Path()); })) << "program still running";
}

// ---- System error texts

TEST(SysErrorText, GivesTheSystemsTextWithItsLineBreak) {
  // Wine's and Windows' texts for a missing file.
  const std::set<std::string> fileNotFound = {"File not found.\r\n",
                                              "The system cannot find the file specified.\r\n"};
  const std::string text = SysErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(fileNotFound.count(text), 1u) << "got \"" << text << "\"";

  const std::string pathText = SysErrorText(ERROR_PATH_NOT_FOUND);
  EXPECT_NE(pathText, text) << "two codes, one text";
  ASSERT_GE(pathText.size(), 2u);
  EXPECT_EQ(pathText.substr(pathText.size() - 2), "\r\n") << pathText;
}

TEST(SysErrorText, UnknownCodeGivesItsNumberAndKeepsTheLastError) {
  // Codes with the customer bit are never the system's own.
  ::SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(SysErrorText(0x20001234), "Unknown error 536875572 (0x20001234).");
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "the caller's last error was changed";
}

TEST(SysErrorText, TextLongerThanTheLimitIsCutNotLost) {
  // Wine's longest system text has 53 characters, so the 199-character limit cannot be reached there;
  // a smaller limit takes the same way (the system refuses a buffer that is too small).
  CPINFO codePage{};
  if (!::GetCPInfo(CP_ACP, &codePage) || codePage.MaxCharSize != 1) {
    GTEST_SKIP() << "a cut may stop early in the multi-byte code page " << ::GetACP();
  }
  const std::string full = SysErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_GT(full.size(), 6u) << full;
  struct Case {
    std::size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {5, full.substr(0, 5)},
      {full.size() - 1, full.substr(0, full.size() - 1)},
      {full.size(), full},
      {199, full},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SysErrorText(ERROR_FILE_NOT_FOUND, c.limit), c.expected) << "case: limit " << c.limit;
  }
}

}  // namespace
