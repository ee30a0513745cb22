// Uninstall against a real installation in folders of the test's own: what goes, what stays, in what order.
#include "run/Uninstall.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/SetupSwitches.h"
#include "tests/e2e/Driver.h"
#include "tests/win/ShellTestSupport.h"
#include "utils/vl_shell.h"

namespace {

const ::testing::Environment* const kCom = ::testing::AddGlobalTestEnvironment(new testsupport::ComEnvironment);

class LineSink : public RunSink {
 public:
  std::vector<std::string> log;
  void ItemBegins(const std::string& line) override { log.push_back(line); }
  void ItemOutcome(const std::string& word) override { log.back() += word; }
  void ProgressMax(int) override {}
  void Progress(int) override {}
  void Breathe() override {}
};

std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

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
    ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), manifest));
    LineSink sink;
    InstallRun run(Src(), Dest(), SetupMode::Install);
    ASSERT_TRUE(run.Execute(sink)) << Join(sink.log);
    ASSERT_TRUE(RunTasks(core::kTaskDesktopIcon | core::kTaskProgramGroup, run.Destination(), folders,
                         [](const std::string& m) { FAIL() << m; }));
  }
  bool Uninstall() {
    sink = LineSink{};
    UninstallRun run(Src(), Dest());
    return run.Execute(sink, folders);
  }

  std::string Src() const { return source.Path() + "\\"; }
  std::string Dest(const std::string& relative = "") const { return target.Join(relative.empty() ? "Tarnwick" : "Tarnwick\\" + relative); }
  // The lines for the shortcuts, each with its outcome.
  std::vector<std::string> ShortcutLines(const char* desktop, const char* group, const char* folder) const {
    const std::string g = folders.programs + "Tarnwick";
    return {"Remove shortcut " + folders.desktop + "Tarnwick.lnk .. " + desktop,
            "Remove shortcut " + g + "\\Tarnwick.lnk .. " + group,
            "Remove shortcut " + g + "\\Help (Eng).lnk .. " + group,
            "Remove shortcut " + g + "\\Help (Rus).lnk .. " + group,
            "Remove sub-dir \"" + g + "\" .. " + folder};
  }
  std::vector<std::string> Lines(std::vector<std::string> first, const std::vector<std::string>& then) const {
    first.insert(first.end(), then.begin(), then.end());
    return first;
  }

  e2e::TempDir source, target, shell;
  ShortcutFolders folders{shell.Join("Desktop\\"), shell.Join("Programs\\")};
  LineSink sink;
};

TEST_F(UninstallTest, RemovesEverythingItInstalledInOrderAndTheDestinationLast) {
  Install();
  EXPECT_TRUE(Uninstall()) << Join(sink.log);
  EXPECT_EQ(Join(sink.log),
            Join(Lines(ShortcutLines("Ok", "Ok", "Ok"),
                       {"Remove file tarnwick.exe .. Ok", "Remove file doc\\English\\index.htm .. Ok",
                        "Remove file tarnwick.cfg .. Ok", "Remove sub-dir \"" + Dest("doc\\English") + "\" .. Ok",
                        "Remove sub-dir \"" + Dest("doc") + "\" .. Ok", "Remove sub-dir \"" + Dest() + "\" .. Ok",
                        "Done"})));
  EXPECT_TRUE(e2e::ListFolder(target.Path()).empty()) << "left in the destination's parent";
  EXPECT_TRUE(e2e::ListFolder(folders.desktop).empty());
  EXPECT_TRUE(e2e::ListFolder(folders.programs).empty());

  // Again, with nothing left: everything is absent, and that is no failure.
  EXPECT_TRUE(Uninstall()) << Join(sink.log);
  EXPECT_EQ(Join(sink.log),
            Join(Lines(ShortcutLines("Absent", "Absent", "Absent"),
                       {"Remove file tarnwick.exe .. Absent", "Remove file doc\\English\\index.htm .. Absent",
                        "Remove file tarnwick.cfg .. Absent", "Remove sub-dir \"" + Dest("doc\\English") + "\" .. Absent",
                        "Remove sub-dir \"" + Dest("doc") + "\" .. Absent", "Remove sub-dir \"" + Dest() + "\" .. Absent",
                        "Done"})));
}

TEST_F(UninstallTest, WhatTheUserMadeStaysWithTheFoldersThatHoldIt) {
  Install();
  ASSERT_TRUE(e2e::WriteFile(Dest("doc\\notes.txt"), "mine"));
  ASSERT_TRUE(e2e::WriteFile(Dest("doc\\English\\more"), "mine too"));
  ASSERT_TRUE(e2e::RemoveTree(Dest("doc\\English\\more")));
  // A shortcut of the same name that opens something else, and one in the group folder of the user's own.
  ASSERT_TRUE(e2e::WriteFile(shell.Join("Other\\other.exe"), "MZ"));
  ASSERT_TRUE(CreateShortcut(shell.Join("Other\\other.exe"), folders.desktop + "Tarnwick.lnk", shell.Join("Other"), "",
                             "not ours"));
  ASSERT_TRUE(CreateShortcut(shell.Join("Other\\other.exe"), folders.programs + "Tarnwick\\Mine.lnk", shell.Join("Other"),
                             "", "not ours"));

  EXPECT_TRUE(Uninstall()) << Join(sink.log);
  EXPECT_EQ(Join(sink.log),
            Join(Lines(ShortcutLines("Kept", "Ok", "Kept"),
                       {"Remove file tarnwick.exe .. Ok", "Remove file doc\\English\\index.htm .. Ok",
                        "Remove file tarnwick.cfg .. Ok", "Remove sub-dir \"" + Dest("doc\\English") + "\" .. Ok",
                        "Remove sub-dir \"" + Dest("doc") + "\" .. Kept", "Remove sub-dir \"" + Dest() + "\" .. Kept",
                        "Done"})));
  EXPECT_EQ(e2e::ReadFile(Dest("doc\\notes.txt")).value_or("<gone>"), "mine");
  EXPECT_TRUE(e2e::FileExists(folders.desktop + "Tarnwick.lnk")) << "another program's shortcut was removed";
  EXPECT_EQ(e2e::ListFolder(folders.programs + "Tarnwick"), std::vector<std::string>{"Mine.lnk"});
}

TEST_F(UninstallTest, AReadOnlyFileGoesAFileInUseStaysAndTheRestGoes) {
  Install();
  ASSERT_TRUE(SetFileAttributesA(Dest("tarnwick.cfg").c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE held = CreateFileA(Dest("tarnwick.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const bool clean = Uninstall();
  CloseHandle(held);

  EXPECT_FALSE(clean) << Join(sink.log);
  EXPECT_EQ(Join(sink.log),
            Join(Lines(ShortcutLines("Ok", "Ok", "Ok"),
                       {"Remove file tarnwick.exe .. Error", "Remove file doc\\English\\index.htm .. Ok",
                        "Remove file tarnwick.cfg .. Ok", "Remove sub-dir \"" + Dest("doc\\English") + "\" .. Ok",
                        "Remove sub-dir \"" + Dest("doc") + "\" .. Ok", "Remove sub-dir \"" + Dest() + "\" .. Kept",
                        "Done"})));
  EXPECT_EQ(e2e::ListFolder(Dest()), std::vector<std::string>{"tarnwick.exe"});
}

TEST_F(UninstallTest, PathsThatReachOutsideAreRefusedAndNothingOutsideIsTouched) {
  Install();
  // Files beside the destination that a hostile manifest names.
  ASSERT_TRUE(e2e::WriteFile(target.Join("outside.txt"), "not the installer's"));
  ASSERT_TRUE(e2e::CreateDirectories(target.Join("empty")));
  const std::string nul("1 a\0b\r\n", 7);
  ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"),
                             "4\r\nD ..\\empty\r\n1 ..\\outside.txt\r\n1 C:x.txt\r\n" + nul + "1 tarnwick.exe\r\n"));
  EXPECT_FALSE(Uninstall());
  EXPECT_EQ(Join(sink.log),
            Join(Lines(ShortcutLines("Ok", "Ok", "Ok"),
                       {"Remove file ..\\outside.txt .. Error", "Remove file C:x.txt .. Error", "Remove file a?b .. Error",
                        "Remove file tarnwick.exe .. Ok", "Remove sub-dir \"" + Dest("..\\empty") + "\" .. Error",
                        "Remove sub-dir \"" + Dest() + "\" .. Kept", "Done"})));
  EXPECT_EQ(e2e::ReadFile(target.Join("outside.txt")).value_or("<gone>"), "not the installer's");
  EXPECT_TRUE(e2e::DirExists(target.Join("empty")));
}

TEST_F(UninstallTest, ABadCountTouchesNothing) {
  Install();
  ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), "three\r\n1 tarnwick.exe\r\n"));
  EXPECT_THROW(Uninstall(), core::ManifestError);
  EXPECT_TRUE(sink.log.empty()) << Join(sink.log);
  EXPECT_TRUE(e2e::FileExists(Dest("tarnwick.exe")));
  EXPECT_TRUE(e2e::FileExists(folders.desktop + "Tarnwick.lnk"));
}

}  // namespace
