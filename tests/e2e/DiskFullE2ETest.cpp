// A copy that runs out of disk space: the old file survives and nothing half-written is left; an unattended
// Update that could not hold its new files beside the old ones changes nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/Session.h"
#include "tests/support/Driver.h"
#include "tests/support/Snapshot.h"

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

// An unattended Update keeps every replaced file's old bytes until it ends, so that it can put them back: on
// a drive that could take the new files one at a time, but not beside the old ones, it checks before it
// changes anything, says how much it needs and how much is free, and ends 1603.
TEST(DiskFull, AnUnattendedUpdateThatCannotHoldOldAndNewBytesAtOnceChangesNothing) {
  ASSERT_TRUE(e2e::DirExists(kDrive)) << "the small drive Q: is missing (made by the diskfull fixture)";
  const std::string inst = std::string(kDrive) + "update";
  ASSERT_TRUE(e2e::RemoveTree(inst));
  // Three files of 480 KiB: the old ones take 1,440 KiB of the 2,048, the new ones need as much again.
  constexpr unsigned long long kSize = 480 * 1024;
  e2e::Distribution dist("3\r\n1 a.dat\r\n1 b.dat\r\n1 c.dat\r\n");
  for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
    dist.AddFile(name, std::string(kSize, 'n'));
    ASSERT_TRUE(e2e::WriteFile(inst + "\\" + name, std::string(kSize, 'o')));
  }
  ULARGE_INTEGER free{};
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  ASSERT_TRUE(::GetDiskFreeSpaceExA(kDrive, &free, nullptr, nullptr));
  ASSERT_TRUE(::GetDiskFreeSpaceA(kDrive, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters));
  const unsigned long long cluster = static_cast<unsigned long long>(sectorsPerCluster) * bytesPerSector;
  const unsigned long long needed = 3 * ((kSize + cluster - 1) / cluster * cluster);
  ASSERT_LT(kSize, free.QuadPart) << "one at a time, the new files would fit";
  ASSERT_GT(needed, free.QuadPart) << "beside the old ones they would not";
  const e2e::Snapshot before = e2e::TakeSnapshot(inst);
  e2e::TempDir temp;
  const std::string log = temp.Join("update.log");

  EXPECT_EQ(e2e::RunUnattended(dist, "/VERYSILENT /UPDATE /TASKS= /DIR=" + inst + " /LOG=" + log), 1603u);
  EXPECT_EQ(e2e::LogBody(log),
            (std::vector<std::string>{"Check room on Q:\\ .. Error",
                                      "The setup needs " + std::to_string(needed) + " bytes on this drive, " +
                                          std::to_string(free.QuadPart) + " are free: nothing was changed.",
                                      "Done", "Warning : during setup was some errors !", "See log",
                                      "Exit code: 1603"}));
  const e2e::Snapshot after = e2e::TakeSnapshot(inst);
  EXPECT_TRUE(after == before) << e2e::Joined(e2e::Differences(after, before));
  e2e::RemoveTree(inst);
}

}  // namespace
