// Checks the end-to-end driver on what every installer test relies on, with this program as the stand-in.
#include "platform/Handles.h"
#include "tests/support/Driver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Run with this flag, the program shows one message box and exits with 100 + the box's result.
const char kShowBoxFlag[] = "--show-message-box";
const char kBoxCaption[] = "Driver check";
const char kBoxText[] = "First line\nsecond line";

std::string ThisProgram() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

TEST(TempDir, RemovesTreeWithReadOnlyFileAndFolder) {
  std::string path;
  {
    e2e::TempDir dir;
    path = dir.Path();
    const std::string locked = dir.Join("sub\\deeper\\locked.txt");
    ASSERT_TRUE(e2e::WriteFile(locked, "x")) << locked;
    ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY)) << locked;
    ASSERT_TRUE(SetFileAttributesA(dir.Join("sub").c_str(), FILE_ATTRIBUTE_READONLY));
    // Otherwise this test would prove nothing: the system must refuse the plain delete.
    ASSERT_FALSE(DeleteFileA(locked.c_str())) << "a read-only file was deleted without clearing its attribute";
  }
  EXPECT_FALSE(e2e::DirExists(path)) << "left behind: " << path;
}

TEST(Distribution, WritesExactBytesAndCopiesInstaller) {
  // Every line-end kind, Ctrl+Z and NUL: nothing may be translated on the way to the disk.
  const std::string ini = "3\r\nD bin\rF bin\\a.dat\n\x1a tail";
  const std::string payload("\0\r\n\x1a\xff", 5);
  e2e::Distribution dist(ini, ThisProgram());
  dist.AddFile("bin\\a.dat", payload);

  EXPECT_EQ(dist.Dir().back(), '\\') << dist.Dir();
  EXPECT_EQ(e2e::ReadFile(dist.IniPath()).value_or("<missing>"), ini);
  EXPECT_EQ(e2e::ReadFile(dist.Dir() + "bin\\a.dat").value_or("<missing>"), payload);
  const auto original = e2e::ReadFile(ThisProgram());
  ASSERT_TRUE(original.has_value());
  EXPECT_TRUE(e2e::ReadFile(dist.SetupExe()) == original) << "setup.exe is not a copy of " << ThisProgram();
}

TEST(SetupProcess, ReadsAndAnswersAnotherProgramsMessageBox) {
  e2e::SetupProcess program;
  ASSERT_TRUE(program.Start(ThisProgram(), kShowBoxFlag, "")) << program.Error();
  HWND box = e2e::WaitForDialog(program.Id(), kBoxCaption);
  ASSERT_NE(box, nullptr) << program.Describe();

  EXPECT_EQ(e2e::MessageBoxText(box), kBoxText) << e2e::DescribeWindows(program.Id());
  ASSERT_TRUE(e2e::PressOk(box)) << e2e::DescribeWindows(program.Id());
  DWORD exitCode = 0;
  ASSERT_TRUE(program.WaitForExit(e2e::kWaitMs, &exitCode)) << program.Describe();
  EXPECT_EQ(exitCode, 100u + IDOK) << "the box was not closed through its OK button";
}

TEST(SetupProcess, DestructionEndsARunningProgram) {
  platform::KernelHandle watcher;
  {
    e2e::SetupProcess program;
    ASSERT_TRUE(program.Start(ThisProgram(), kShowBoxFlag, "")) << program.Error();
    ASSERT_NE(e2e::WaitForDialog(program.Id(), kBoxCaption), nullptr) << program.Describe();
    watcher.Reset(OpenProcess(SYNCHRONIZE, FALSE, program.Id()));
    ASSERT_TRUE(watcher) << e2e::ErrorText(GetLastError());
  }
  EXPECT_EQ(WaitForSingleObject(watcher.Get(), 0), WAIT_OBJECT_0) << "the program outlived its SetupProcess";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kShowBoxFlag) == 0)
    return 100 + MessageBoxA(nullptr, kBoxText, kBoxCaption, MB_OK);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
