// The checks at the edge of a start: the destination in the system's form, its folders walked for links,
// and the log file held against the distribution and the run's own files.
#include "run/PathGuards.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "run/DestinationFolders.h"
#include "run/SetupManifest.h"
#include "tests/support/Driver.h"
#include "tests/win/RunTestSupport.h"
#include "utils/Files.h"

namespace {

using run::DestinationFolders;

// The words stand in for the enum values in a failed check, so a mismatch reads as "missing"
// against "link" rather than as a raw value. A state outside the three named ones comes out as
// "?".
const char* Name(DestinationFolders::State state) {
  switch (state) {
    case DestinationFolders::State::Ready: return "ready";
    case DestinationFolders::State::Missing: return "missing";
    case DestinationFolders::State::Link: return "link";
  }
  return "?";
}

using testsupport::CheckedDestination;

TEST(MakeDestination, TakesTheSystemsReadingOfThePath) {
  const struct {
    const char* typed;
    const char* path;
  } cases[] = {
      {"C:\\Program Files\\Tarnwick", "C:\\Program Files\\Tarnwick\\"},
      {"C:/Tarnwick//sub/", "C:\\Tarnwick\\sub\\"},
      {"C:\\Tarnwick.", "C:\\Tarnwick\\"},  // the system drops a name's trailing dot
      {"R:\\\\", "R:\\"},
  };
  const run::SetupManifest manifest = run::SetupManifest::FromBytes("1\r\n1 " + std::string(200, 'a') + "\r\n");
  const core::RunMode install = core::RunMode::Install;
  for (const auto& c : cases) {
    const core::DestinationCheck d = run::MakeDestination(c.typed, manifest, install);
    ASSERT_TRUE(d.Ok()) << c.typed;
    EXPECT_EQ(d.Value().Path(), c.path) << c.typed;
  }
  EXPECT_TRUE(run::MakeDestination("R:\\\\", manifest, install).Value().IsRoot());
  EXPECT_FALSE(run::MakeDestination("C:\\x\\..\\windows", manifest, install).Ok());
  // The manifest's longest path sets the limit; an uninstall never takes a root.
  EXPECT_EQ(run::MakeDestination("C:\\" + std::string(57, 'd'), manifest, install).Fault(),
            core::DestinationFault::TooLong);
  EXPECT_TRUE(run::MakeDestination("C:\\" + std::string(55, 'd'), manifest, install).Ok());
  EXPECT_EQ(run::MakeDestination("R:\\", manifest, core::RunMode::Uninstall).Fault(), core::DestinationFault::Root);
  EXPECT_TRUE(run::MakeDestination("C:\\" + std::string(200, 'd'), run::SetupManifest::Read("C:\\nowhere\\"), install).Ok())
      << "an unreadable manifest sets no limit of its own";
}

TEST(DestinationFolders, AFolderIsReadyOnlyWithNoLinkOnItsWay) {
  e2e::TempDir temp;
  const std::string dest = temp.Join("dest") + "\\";
  ASSERT_TRUE(e2e::CreateDirectories(dest + "real\\deep"));
  ASSERT_TRUE(e2e::WriteFile(dest + "file.txt", "a file"));
  ASSERT_TRUE(e2e::CreateDirectories(temp.Join("victim\\inner")));
  e2e::UnixLink link(temp.Join("victim"), dest + "linked");

  DestinationFolders folders(CheckedDestination(dest));
  const struct {
    const char* folder;
    DestinationFolders::State state;
  } cases[] = {
      {"", DestinationFolders::State::Ready},
      {"real", DestinationFolders::State::Ready},
      {"real\\deep\\", DestinationFolders::State::Ready},
      {"real/deep", DestinationFolders::State::Ready},
      {"real\\none", DestinationFolders::State::Missing},
      {"file.txt", DestinationFolders::State::Missing},  // a file where a folder would be
      {"linked", DestinationFolders::State::Link},
      {"linked\\inner", DestinationFolders::State::Link},
      {"linked/inner", DestinationFolders::State::Link},
      // Opened by handle, a name is taken as it stands: no dot is dropped, so this is no folder at all (and
      // the manifest's rule refuses such a name before it gets here).
      {"linked.\\inner", DestinationFolders::State::Missing},
  };
  for (const auto& c : cases) EXPECT_STREQ(Name(folders.Check(c.folder)), Name(c.state)) << c.folder;

  // Ensure makes what is missing and nothing through the link.
  EXPECT_TRUE(folders.Ensure("real\\new\\newer"));
  EXPECT_TRUE(e2e::DirExists(dest + "real\\new\\newer"));
  const utils::SysResult refused = folders.Ensure("linked\\made");
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.code, run::kLinkOnTheWay);
  EXPECT_FALSE(e2e::DirExists(temp.Join("victim\\made"))) << "made through the link";
}

TEST(DestinationFolders, AMissingDestinationIsMadeWithItsFirstFolder) {
  e2e::TempDir temp;
  DestinationFolders folders(CheckedDestination(temp.Join("new") + "\\"));
  EXPECT_STREQ(Name(folders.Check("")), "missing");
  EXPECT_TRUE(folders.Ensure(""));
  EXPECT_TRUE(e2e::DirExists(temp.Join("new")));
  EXPECT_STREQ(Name(folders.Check("")), "ready");
}

TEST(LogFileProblem, TheDistributionsFilesAndTheRunsOwnAreRefused) {
  e2e::TempDir temp;
  const std::string dist = temp.Join("Dist") + "\\";
  ASSERT_TRUE(e2e::WriteFile(dist + "setup.ini", "2\r\nD doc\r\n1 doc\\a.txt\r\n0 tarnwick.cfg\r\n"));
  ASSERT_TRUE(e2e::WriteFile(dist + "readme.txt", "not listed"));
  const run::SetupManifest manifest = run::SetupManifest::Read(dist);
  const std::string dest = temp.Join("Tarnwick") + "\\";
  const core::Destination destination = CheckedDestination(dest);
  run::LogFileRules rules;
  rules.sourceDir = dist;
  rules.program = dist + "setup.exe";
  rules.manifest = &manifest;
  rules.destination = &destination;
  rules.shortcuts = {temp.Join("Desktop\\Tarnwick.lnk")};
  const struct {
    std::string log;
    const char* problem;  // how the reason starts after the log's name; "" when the log may be written
  } cases[] = {
      {dist + "setup.ini", " would overwrite a file of the distribution"},
      {temp.Join("dist\\.\\SETUP.INI"), " would overwrite a file of the distribution"},
      {temp.Join("Dist\\sub\\..\\setup.ini"), " would overwrite a file of the distribution"},
      {dist + "setup.sha256", " would overwrite a file of the distribution"},
      {dist + "setup.exe", " would overwrite a file of the distribution"},
      {dist + "doc\\a.txt", " would overwrite a file of the distribution"},
      {dist + "doc/A.TXT", " would overwrite a file of the distribution"},
      {dest + "tarnwick.cfg", " is a file that setup installs or removes"},
      {dest + "doc", " is a file that setup installs or removes"},
      {temp.Join("desktop\\tarnwick.lnk"), " is a shortcut that setup makes or removes"},
      {dist + "setup.log", ""},  // a new file beside the distribution's
      {dist + "readme.txt.log", ""},
      {dest + "setup.log", ""},
      {temp.Join("setup.log"), ""},
  };
  for (const auto& c : cases) {
    const std::string problem = run::LogFileProblem(c.log, rules);
    if (*c.problem) {
      EXPECT_EQ(problem, "the log file " + c.log + c.problem) << c.log;
    } else {
      EXPECT_EQ(problem, "") << c.log;
    }
  }
  // Without a readable manifest, setup.ini itself is still known.
  const run::SetupManifest unreadable = run::SetupManifest::Read(temp.Join("none") + "\\");
  rules.manifest = &unreadable;
  EXPECT_NE(run::LogFileProblem(dist + "SETUP.INI", rules), "");
  EXPECT_EQ(run::LogFileProblem(dest + "tarnwick.cfg", rules), "");
}

}  // namespace
