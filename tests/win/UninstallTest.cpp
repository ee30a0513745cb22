// Uninstall against a real installation in folders of the test's own: what goes, what stays, in what order.
#include "run/Uninstall.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/SetupCodes.h"
#include "run/InstallRun.h"
#include "tests/support/Driver.h"
#include "tests/win/RunTestSupport.h"
#include "tests/win/ShellTestSupport.h"
#include "utils/Shell.h"

using run::InstallRun;
using run::RunTasks;
using run::ShortcutFolders;
using run::UninstallRun;
using utils::CreateShortcut;

namespace {

// The variable only serves to make the registration run during static initialization, ahead of the
// tests. GoogleTest takes ownership of the environment and sets it up before the first test; shell
// shortcuts are COM objects and need it.
const ::testing::Environment* const kCom = ::testing::AddGlobalTestEnvironment(new testsupport::ComEnvironment);

using testsupport::Join;

// The leading 3 counts the file lines only; the two D lines for folders are not part of it. The
// parent folder is listed before its child, and the uninstall log expects them the other way
// round.
const char kManifest[] = "3\r\nD doc\r\nD doc\\English\r\n1 tarnwick.exe\r\n1 doc\\English\\index.htm\r\n0 tarnwick.cfg\r\n";

class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::WriteFile(source.Join("tarnwick.exe"), "MZ"));
    ASSERT_TRUE(e2e::WriteFile(source.Join("doc\\English\\index.htm"), "<html>"));
    ASSERT_TRUE(e2e::WriteFile(source.Join("tarnwick.cfg"), "cfg"));
    ASSERT_TRUE(e2e::CreateDirectories(folders.desktop));
    ASSERT_TRUE(e2e::CreateDirectories(folders.programs));
  }

  // Installs kManifest (or another) with the desktop shortcut and the program group, as a clean run does.
  void Install(const std::string& manifest = kManifest) {
    // The manifest is written anew on each call, so it is what the next Uninstall reads unless a
    // test replaces it.
    ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), manifest));
    // This local sink hides the fixture's member of the same name, so the member holds nothing but
    // the log of an uninstall.
    testsupport::RecordingSink sink;
    const run::SetupManifest setupIni = run::SetupManifest::Read(Src());
    const core::Destination destination = testsupport::CheckedDestination(Dest());
    InstallRun run(Src(), destination, core::RunMode::Install, setupIni);
    ASSERT_TRUE(run.Execute(sink)) << Join(sink.log);
    testsupport::RecordingMessages messages;
    // The task that starts the program is left out: the installed tarnwick.exe is just the two
    // bytes MZ and could not run.
    ASSERT_TRUE(RunTasks(core::kTaskDesktopIcon | core::kTaskProgramGroup, destination.Path(), folders, messages));
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front();
  }
  bool Uninstall() {
    // The log is emptied before the manifest is read. When reading throws, the sink is therefore
    // empty and not filled with the lines of an earlier call.
    sink = testsupport::RecordingSink{};
    const run::SetupManifest setupIni = run::SetupManifest::Read(Src());
    UninstallRun run(Src(), testsupport::CheckedDestination(Dest(), core::RunMode::Uninstall), setupIni);
    return run.Execute(sink, folders);
  }

  std::string Src() const { return source.Path() + "\\"; }
  // Dest() gives the Tarnwick folder without a trailing backslash, as the log prints it;
  // Dest("doc") gives the path of doc below it.
  std::string Dest(const std::string& relative = "") const { return target.Join(relative.empty() ? "Tarnwick" : "Tarnwick\\" + relative); }
  // The lines for the shortcuts, each with its outcome.
  std::vector<std::string> ShortcutLines(const char* desktop, const char* group, const char* folder) const {
    // The group's three shortcuts share one outcome, while the folder has its own: it can be kept
    // although all three went, when something else lies in it.
    const std::string g = folders.programs + "Tarnwick";
    return {"Remove shortcut " + folders.desktop + "Tarnwick.lnk .. " + desktop,
            "Remove shortcut " + g + "\\Tarnwick.lnk .. " + group,
            "Remove shortcut " + g + "\\Help (Eng).lnk .. " + group,
            "Remove shortcut " + g + "\\Help (Rus).lnk .. " + group,
            "Remove sub-dir \"" + g + "\" .. " + folder};
  }
  // The whole log of an uninstall of kManifest: the shortcuts, then each file and folder with its outcome.
  struct Outcomes {
    const char* desktop;
    const char* group;  // the group's shortcuts
    const char* groupFolder;
    const char* exe;
    const char* htm;
    const char* cfg;
    const char* english;
    const char* doc;
    const char* destination;
  };
  // Files are expected in the order of the manifest, folders in the reverse order, so doc\English
  // comes before doc. A folder can go only once it is empty, which is also why the destination
  // comes last.
  std::string ExpectedLog(const Outcomes& o) const {
    std::vector<std::string> lines = ShortcutLines(o.desktop, o.group, o.groupFolder);
    for (const std::string& line : std::vector<std::string>{
             "Remove file tarnwick.exe .. " + std::string(o.exe),
             "Remove file doc\\English\\index.htm .. " + std::string(o.htm),
             "Remove file tarnwick.cfg .. " + std::string(o.cfg),
             "Remove sub-dir \"" + Dest("doc\\English") + "\" .. " + o.english,
             "Remove sub-dir \"" + Dest("doc") + "\" .. " + o.doc,
             "Remove sub-dir \"" + Dest() + "\" .. " + o.destination, "Done"}) {
      lines.push_back(line);
    }
    return Join(lines);
  }

  // Members are initialized in the order of declaration, and folders is built from shell, so shell
  // has to stay above it.
  e2e::TempDir source, target, shell;
  ShortcutFolders folders{shell.Join("Desktop\\"), shell.Join("Programs\\")};
  testsupport::RecordingSink sink;
};

TEST_F(UninstallTest, RemovesEverythingItInstalledInOrderAndTheDestinationLast) {
  Install();
  EXPECT_TRUE(Uninstall()) << Join(sink.log);
  EXPECT_EQ(Join(sink.log), ExpectedLog({"Ok", "Ok", "Ok", "Ok", "Ok", "Ok", "Ok", "Ok", "Ok"}));
  // The parent is listed, not the destination, so the Tarnwick folder itself must be gone as well.
  EXPECT_TRUE(e2e::ListFolder(target.Path()).empty()) << "left in the destination's parent";
  EXPECT_TRUE(e2e::ListFolder(folders.desktop).empty());
  EXPECT_TRUE(e2e::ListFolder(folders.programs).empty());

  // Again, with nothing left: everything is absent, and that is no failure.
  EXPECT_TRUE(Uninstall()) << Join(sink.log);
  EXPECT_EQ(Join(sink.log), ExpectedLog({"Absent", "Absent", "Absent", "Absent", "Absent", "Absent", "Absent",
                                         "Absent", "Absent"}));
}

TEST_F(UninstallTest, WhatTheUserMadeStaysWithTheFoldersThatHoldIt) {
  Install();
  // This file is not in the manifest. It keeps doc from being empty, and doc in turn keeps the
  // destination, hence the two Kept at the end of the expected log.
  ASSERT_TRUE(e2e::WriteFile(Dest("doc\\notes.txt"), "mine"));
  ASSERT_TRUE(e2e::WriteFile(Dest("doc\\English\\more"), "mine too"));
  // The extra file is gone again before the uninstall, so doc\English holds only the listed page
  // and must be removed with Ok.
  ASSERT_TRUE(e2e::RemoveTree(Dest("doc\\English\\more")));
  // A shortcut of the same name that opens something else, and one in the group folder of the user's own.
  ASSERT_TRUE(e2e::WriteFile(shell.Join("Other\\other.exe"), "MZ"));
  // This replaces the installed desktop shortcut by one of the same name with a foreign target, so
  // the name alone must not decide whether it is removed.
  ASSERT_TRUE(CreateShortcut(shell.Join("Other\\other.exe"), folders.desktop + "Tarnwick.lnk", shell.Join("Other"), "",
                             "not ours"));
  ASSERT_TRUE(CreateShortcut(shell.Join("Other\\other.exe"), folders.programs + "Tarnwick\\Mine.lnk", shell.Join("Other"),
                             "", "not ours"));

  EXPECT_TRUE(Uninstall()) << Join(sink.log);
  // The third outcome is Kept because Mine.lnk is still in the group folder, although the group's
  // own shortcuts went. Kept is not a failure: the run returns true, unlike with Error.
  EXPECT_EQ(Join(sink.log), ExpectedLog({"Kept", "Ok", "Kept", "Ok", "Ok", "Ok", "Ok", "Kept", "Kept"}));
  EXPECT_EQ(e2e::ReadFile(Dest("doc\\notes.txt")).value_or("<gone>"), "mine");
  EXPECT_TRUE(e2e::FileExists(folders.desktop + "Tarnwick.lnk")) << "another program's shortcut was removed";
  EXPECT_EQ(e2e::ListFolder(folders.programs + "Tarnwick"), std::vector<std::string>{"Mine.lnk"});
}

TEST_F(UninstallTest, AReadOnlyFileGoesAFileInUseStaysAndTheRestGoes) {
  Install();
  // Windows refuses to delete a file with this attribute, so the Ok expected for tarnwick.cfg
  // means that the attribute did not stop the removal.
  ASSERT_TRUE(SetFileAttributesA(Dest("tarnwick.cfg").c_str(), FILE_ATTRIBUTE_READONLY));
  // Sharing is granted for reading but not for deletion, so others can read the file while its
  // removal fails.
  platform::FileHandle held(CreateFileA(Dest("tarnwick.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.Valid());
  const bool clean = Uninstall();
  // Closed before the checks, so that the file is free again when the test's folders are cleaned
  // up.
  held.Reset();

  EXPECT_FALSE(clean) << Join(sink.log);
  // The file in use gives the only Error, and the destination is Kept because it still holds that
  // file. Everything after the failure is still attempted.
  EXPECT_EQ(Join(sink.log), ExpectedLog({"Ok", "Ok", "Ok", "Error", "Ok", "Ok", "Ok", "Ok", "Kept"}));
  EXPECT_EQ(e2e::ListFolder(Dest()), std::vector<std::string>{"tarnwick.exe"});
}

// A listed file that cannot even be read (held open by another program without read sharing) is not known
// to be the user's: it stays as an error, and the run is not clean.
TEST_F(UninstallTest, AFileThatCannotBeReadStaysAsAnError) {
  Install();
  // A share mode of 0 refuses any second open, even one for reading.
  platform::FileHandle held(CreateFileA(Dest("tarnwick.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                        nullptr));
  ASSERT_TRUE(held.Valid());
  const bool clean = Uninstall();
  // The handle has to go before the content is checked below, since that check opens the file for
  // reading itself.
  held.Reset();

  EXPECT_FALSE(clean) << Join(sink.log);
  EXPECT_EQ(Join(sink.log), ExpectedLog({"Ok", "Ok", "Ok", "Error", "Ok", "Ok", "Ok", "Ok", "Kept"}));
  EXPECT_EQ(e2e::ReadFile(Dest("tarnwick.exe")).value_or("<gone>"), "MZ");
}

TEST_F(UninstallTest, PathsThatReachOutsideAreRefusedAndNothingOutsideIsTouched) {
  Install();
  // Files beside the destination that a hostile manifest names.
  ASSERT_TRUE(e2e::WriteFile(target.Join("outside.txt"), "not the installer's"));
  // The folder is empty, so an attempt to remove it would succeed. Only the refusal of the path
  // leaves it standing.
  ASSERT_TRUE(e2e::CreateDirectories(target.Join("empty")));
  // The length is given because the text contains a null character: built without it, the string
  // would end at "1 a". The seven are 1, blank, a, null, b, CR and LF.
  const std::string nul("1 a\0b\r\n", 7);
  // The count of 4 again covers the file lines alone. C:x.txt has no backslash after the colon, so
  // Windows would resolve it against the current folder of drive C and not against the
  // destination.
  ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"),
                             "4\r\nD ..\\empty\r\n1 ..\\outside.txt\r\n1 C:x.txt\r\n" + nul + "1 tarnwick.exe\r\n"));
  EXPECT_FALSE(Uninstall());
  std::vector<std::string> expected = ShortcutLines("Ok", "Ok", "Ok");
  // Each refused path gets its own Error and the run goes on to tarnwick.exe. The null character
  // is logged as a question mark. The destination is Kept because this manifest no longer lists
  // doc and tarnwick.cfg, which are still there.
  for (const std::string& line : std::vector<std::string>{
           "Remove file ..\\outside.txt .. Error", "Remove file C:x.txt .. Error", "Remove file a?b .. Error",
           "Remove file tarnwick.exe .. Ok", "Remove sub-dir \"" + Dest("..\\empty") + "\" .. Error",
           "Remove sub-dir \"" + Dest() + "\" .. Kept", "Done"}) {
    expected.push_back(line);
  }
  EXPECT_EQ(Join(sink.log), Join(expected));
  EXPECT_EQ(e2e::ReadFile(target.Join("outside.txt")).value_or("<gone>"), "not the installer's");
  EXPECT_TRUE(e2e::DirExists(target.Join("empty")));
}

TEST_F(UninstallTest, ABadCountTouchesNothing) {
  Install();
  // The count is a word and not a number, although the file line after it is well formed.
  ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), "three\r\n1 tarnwick.exe\r\n"));
  // The exception comes from reading the manifest, before an UninstallRun exists, so even the
  // shortcuts, which do not depend on the list, are still there.
  EXPECT_THROW(Uninstall(), core::ManifestError);
  EXPECT_TRUE(sink.log.empty()) << Join(sink.log);
  EXPECT_TRUE(e2e::FileExists(Dest("tarnwick.exe")));
  EXPECT_TRUE(e2e::FileExists(folders.desktop + "Tarnwick.lnk"));
}

}  // namespace
