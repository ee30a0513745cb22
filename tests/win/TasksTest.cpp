// What follows a clean run, in folders of the test's own: shortcuts, the program group, the program's start.
#include "run/Tasks.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/SetupCodes.h"
#include "tests/support/Driver.h"
#include "utils/HeldFolder.h"
#include "tests/win/RunTestSupport.h"
#include "tests/win/ShellTestSupport.h"
#include "utils/Processes.h"

using run::RunTasks;
using run::ShortcutFolders;
using run::StartConditions;
using run::StartInstalledProgram;
using run::TaskSet;
using utils::SysErrorText;

namespace {

const ::testing::Environment* const kCom = ::testing::AddGlobalTestEnvironment(new testsupport::ComEnvironment);

constexpr TaskSet kAll = core::kTaskDesktopIcon | core::kTaskProgramGroup | core::kTaskRunProgram;

class TasksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlaceProgram();
    ASSERT_TRUE(e2e::CreateDirectories(folders.desktop));
    ASSERT_TRUE(e2e::CreateDirectories(folders.programs));
  }
  // The stand-in program as the installed tarnwick.exe: it records how it was started.
  void PlaceProgram() {
    const auto marker = e2e::ReadFile(e2e::ModuleDirectory() + "tw_marker.exe");
    ASSERT_TRUE(marker.has_value()) << "stand-in program not built";
    ASSERT_TRUE(e2e::WriteFile(Program(), *marker));
  }
  void TearDown() override {
    // The started program may still be closing; its folder goes once it has.
    e2e::WaitUntil([&] { return e2e::RemoveTree(root.Path()); }, 5000);
  }

  std::string Program() const { return destination + "tarnwick.exe"; }
  bool Run(TaskSet tasks) { return RunTasks(tasks, destination, folders, messages); }

  e2e::TempDir root;
  // Blanks in the destination: only a quoted command line starts the program.
  const std::string destination = root.Join("Program Files\\Tarnwick\\");
  ShortcutFolders folders{root.Join("Desktop\\"), root.Join("Programs\\")};
  // What the tasks tell, kept instead of shown.
  testsupport::RecordingMessages messages;
  std::vector<std::string>& reports = messages.shown;
};

TEST_F(TasksTest, AllTasksMakeTheShortcutsAndStartTheProgramInTheDestination) {
  EXPECT_TRUE(Run(kAll));
  EXPECT_TRUE(reports.empty()) << reports.front();

  const struct { std::string file; std::string target; } shortcuts[] = {
      {folders.desktop + "Tarnwick.lnk", Program()},
      {folders.programs + "Tarnwick\\Tarnwick.lnk", Program()},
      {folders.programs + "Tarnwick\\Help (Eng).lnk", destination + "doc\\English\\index.htm"},
      {folders.programs + "Tarnwick\\Help (Rus).lnk", destination + "doc\\Russian\\index.htm"},
  };
  for (const auto& s : shortcuts) {
    const testsupport::ShortcutFields read = testsupport::ReadShortcut(s.file);
    ASSERT_TRUE(SUCCEEDED(read.loaded)) << s.file << ": " << testsupport::Describe(read);
    EXPECT_EQ(read.path, s.target) << s.file;
    EXPECT_EQ(read.workingDir, destination) << s.file;
  }
  ASSERT_TRUE(e2e::WaitUntil([&] { return testsupport::ReadStartRecord(Program()).has_value(); }))
      << "the program was not started";
  const auto record = testsupport::ReadStartRecord(Program());
  EXPECT_EQ(record->commandLine, "\"" + Program() + "\"");
  EXPECT_EQ(record->cwd + "\\", destination);
}

TEST_F(TasksTest, OnlyTheChosenTasksRun) {
  EXPECT_TRUE(Run(0));
  EXPECT_TRUE(e2e::ListFolder(folders.desktop).empty());
  EXPECT_TRUE(e2e::ListFolder(folders.programs).empty());
  EXPECT_TRUE(Run(core::kTaskProgramGroup));
  EXPECT_TRUE(e2e::ListFolder(folders.desktop).empty());
  EXPECT_EQ(e2e::ListFolder(folders.programs + "Tarnwick").size(), 3u);
  EXPECT_FALSE(testsupport::ReadStartRecord(Program()).has_value()) << "the program was started unasked";
}

TEST_F(TasksTest, EachFailureIsReportedAndTheOtherTasksStillRun) {
  // No folders known, and no program to start.
  ASSERT_TRUE(e2e::RemoveTree(Program()));
  folders = ShortcutFolders{};
  EXPECT_FALSE(Run(kAll));
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "The desktop folder of this user is not known: the Tarnwick icon was not put on the desktop.\r\n"
                         "The Start menu folder of this user is not known: the Tarnwick program group was not created.",
                         "Error : " + SysErrorText(ERROR_FILE_NOT_FOUND)}));

  // A desktop that cannot take the shortcut (it is a file); the group and the program are fine.
  reports.clear();
  PlaceProgram();
  folders = ShortcutFolders{root.Join("a file") + "\\", root.Join("Programs\\")};
  ASSERT_TRUE(e2e::WriteFile(root.Join("a file"), "x"));
  EXPECT_FALSE(Run(kAll));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("Error : ", 0), 0u) << reports[0];
  EXPECT_EQ(e2e::ListFolder(folders.programs + "Tarnwick").size(), 3u);
  EXPECT_TRUE(e2e::WaitUntil([&] { return testsupport::ReadStartRecord(Program()).has_value(); }));
}

// A user who can write to the Start menu puts a link where the group goes, to a folder of another's: the
// group's shortcuts are refused, never written through it, and the refusal is told once.
TEST_F(TasksTest, AGroupFolderThatIsALinkIsWrittenNothingThrough) {
  ASSERT_TRUE(e2e::CreateDirectories(root.Join("victim")));
  const e2e::UnixLink group(root.Join("victim"), folders.programs + "Tarnwick");
  EXPECT_FALSE(Run(core::kTaskProgramGroup | core::kTaskDesktopIcon));
  EXPECT_EQ(e2e::ListFolder(root.Join("victim")), std::vector<std::string>{}) << "a shortcut went through the link";
  ASSERT_EQ(reports.size(), 1u) << testsupport::Join(reports);
  EXPECT_EQ(reports[0], "Error : " + SysErrorText(utils::kLinkOnTheWay));
  EXPECT_TRUE(e2e::FileExists(folders.desktop + "Tarnwick.lnk")) << "the desktop's shortcut is not the group's";
}

// Under Wine every process holds an elevated token and GetShellWindow names no shell, so the conditions are
// given here; Wine's desktop does answer the shell's way. Whichever way, the program runs from its quoted
// path in the destination, shown normally, and a missing one is reported with the system's text.
TEST_F(TasksTest, TheProgramStartsFromTheDestinationWhicheverWayItIsStarted) {
  using core::Elevation;
  const struct { const char* name; StartConditions conditions; bool byTheShell; } cases[] = {
      {"not elevated", {Elevation::Limited, true}, false},
      {"elevated, no shell", {Elevation::Full, false}, false},
      {"token unknown", {Elevation::Unknown, true}, false},
      {"elevated with a shell", {Elevation::Full, true}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("case: ") + c.name);
    const std::string marker = testsupport::MarkerPath(Program());
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::RemoveTree(marker); }));
    reports.clear();
    EXPECT_TRUE(StartInstalledProgram(destination, c.conditions, messages));
    EXPECT_TRUE(reports.empty()) << reports.front();
    ASSERT_TRUE(e2e::WaitUntil([&] { return testsupport::ReadStartRecord(Program()).has_value(); }))
        << "the program was not started";
    const auto record = testsupport::ReadStartRecord(Program());
    EXPECT_EQ(record->commandLine, "\"" + Program() + "\"");
    EXPECT_EQ(record->cwd + "\\", destination);
    EXPECT_EQ(record->show, SW_SHOWNORMAL);
    EXPECT_EQ(record->parentId == ::GetCurrentProcessId(), !c.byTheShell)
        << "started by process " << record->parentId << "; this one is " << ::GetCurrentProcessId();
  }

  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::RemoveTree(Program()); })) << "the program is still running";
  for (const auto& c : cases) {
    reports.clear();
    EXPECT_FALSE(StartInstalledProgram(destination, c.conditions, messages))
        << "case: " << c.name;
    EXPECT_EQ(reports, std::vector<std::string>{"Error : " + SysErrorText(ERROR_FILE_NOT_FOUND)}) << "case: " << c.name;
  }
}

}  // namespace
