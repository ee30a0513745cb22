// A copy that runs out of disk space: the old file survives and nothing half-written is left.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/Driver.h"

namespace {

const char kDrive[] = "Q:\\";  // a 2 MiB drive made for this test by diskfull.sh

TEST(DiskFull, FailedCopiesKeepOldFilesAndLeaveNoPartialOnes) {
  ASSERT_TRUE(e2e::DirExists(kDrive)) << "the small drive Q: is missing (made by the diskfull fixture)";
  const std::string inst = std::string(kDrive) + "inst";
  ASSERT_TRUE(e2e::RemoveTree(inst));
  ASSERT_TRUE(e2e::CreateDirectories(inst));
  ASSERT_TRUE(e2e::WriteFile(inst + "\\big.dat", "old content"));

  // 1.5 MiB files do not fit next to each other on a 2 MiB drive, however the copy goes.
  const std::string big(1536 * 1024, 'x');
  e2e::Distribution dist("2\r\n1 big.dat\r\n1 new.dat\r\n");
  dist.AddFile("big.dat", big);
  dist.AddFile("new.dat", big);
  ASSERT_TRUE(e2e::WriteFile(inst + "\\filler.dat", std::string(900 * 1024, 'f')));

  e2e::SetupProcess setup;
  ASSERT_TRUE(setup.Start(dist.SetupExe(), "/t", dist.Dir())) << setup.Error();
  HWND main = setup.WaitForWindow("Tarnwick Setup");
  ASSERT_NE(main, nullptr) << setup.Describe();
  HWND destination = e2e::FindEdit(main, false);
  HWND log = e2e::FindLog(main);
  ASSERT_TRUE(destination && log) << e2e::DescribeWindows(setup.Id());
  ASSERT_TRUE(e2e::SetText(destination, inst));
  ASSERT_TRUE(e2e::PostClick(e2e::FindChild(main, "Button", "&Install")));
  HWND box = e2e::WaitForDialog(setup.Id(), nullptr);
  ASSERT_NE(box, nullptr) << e2e::Text(log) << setup.Describe();
  EXPECT_EQ(e2e::MessageBoxText(box), "Warning : during setup was some errors !\rSee log");
  e2e::PressOk(box);

  EXPECT_EQ(e2e::Text(log), "copying file big.dat .. Error\r\ncopying file new.dat .. Error\r\nDone");
  EXPECT_EQ(e2e::ReadFile(inst + "\\big.dat").value_or("<missing>"), "old content");
  EXPECT_EQ(e2e::ListFolder(inst), (std::vector<std::string>{"big.dat", "filler.dat"})) << "a temporary or partial file was left";
  setup.Terminate();
  e2e::RemoveTree(inst);
}

}  // namespace
