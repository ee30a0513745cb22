// The install run against a recording sink, with no window: log lines, outcomes, progress, files on disk.
#include "run/InstallRun.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "core/Manifest.h"
#include "core/Sha256.h"
#include "core/Texts.h"
#include "tests/support/Driver.h"
#include "tests/win/RunTestSupport.h"
#include "utils/Files.h"

using core::RunMode;
using run::InstallRun;
using utils::InOutError;

namespace {

using testsupport::Join;
using testsupport::RecordingSink;

class InstallRunTest : public ::testing::Test {
 protected:
  std::string Src() const { return source.Path() + "\\"; }
  // The destination folder without a trailing backslash, or a path below it.
  std::string Dest(const std::string& relative = "") const {
    return relative.empty() ? target.Path() : target.Join(relative);
  }
  void Payload(const std::string& path, const std::string& bytes) { ASSERT_TRUE(e2e::WriteFile(source.Join(path), bytes)); }
  void Manifest(const std::string& bytes) { ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), bytes)); }
  std::string Installed(const std::string& path) const { return e2e::ReadFile(Dest(path)).value_or("<missing>"); }
  // Runs the manifest against destination; the sink's log and positions start empty, as a window's do.
  bool Run(RunMode mode) {
    sink.log.clear();
    sink.positions.clear();
    manifest = run::SetupManifest::Read(Src());
    const core::Destination checked = testsupport::CheckedDestination(destination, mode);
    used = checked.Path();
    InstallRun run(Src(), checked, mode, *manifest);
    return run.Execute(sink);
  }

  e2e::TempDir source, target;
  std::string destination;  // as given to the run
  std::string used;         // as the run uses it
  std::optional<run::SetupManifest> manifest;  // read anew for every run, as a start reads it
  RecordingSink sink;
};

TEST_F(InstallRunTest, InstallCreatesDirectoriesCopiesFilesAndLogsEachItem) {
  Payload("tarnwick.exe", "program");
  Payload("doc\\English\\index.htm", "help");
  Payload("data\\hosts.txt", "hosts");
  Manifest("3 files\r\n"
           "D doc\r\n"
           "D doc\\English\r\n"
           "1 tarnwick.exe\r\n"
           "  1 doc\\English\\index.htm  \r\n"  // blanks around are trimmed
           "; a comment line\r\n"
           "\r\n"
           "0 data\\hosts.txt\r\n");
  destination = Dest();  // typed without the trailing backslash

  EXPECT_TRUE(Run(RunMode::Install));

  const std::string d = Dest() + "\\";
  EXPECT_EQ(used, d) << "the run's destination has its backslash";
  EXPECT_EQ(Join(sink.log), Join({"Create sub-dir \"" + d + "doc\" .. Ok", "Create sub-dir \"" + d + "doc\\English\" .. Ok",
                                  "copying file tarnwick.exe .. Ok", "copying file doc\\English\\index.htm .. Ok",
                                  "copying file data\\hosts.txt .. Ok", "Done"}));
  EXPECT_EQ(sink.progressMax, 3);
  EXPECT_EQ(sink.positions, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Installed("tarnwick.exe"), "program");
  EXPECT_EQ(Installed("doc\\English\\index.htm"), "help");
  EXPECT_EQ(Installed("data\\hosts.txt"), "hosts") << "a file's directory is made when missing";
  EXPECT_EQ(sink.looks, 7) << "the window may look at its messages once per manifest line";
}

TEST_F(InstallRunTest, UpdateKeepsExistingKind0FilesAndReplacesKind1) {
  Payload("keep.cfg", "new cfg");
  Payload("always.exe", "new exe");
  Payload("absent.cfg", "new absent");
  ASSERT_TRUE(e2e::WriteFile(Dest("keep.cfg"), "user cfg"));
  ASSERT_TRUE(e2e::WriteFile(Dest("always.exe"), "old exe"));
  Manifest("3\r\n0 keep.cfg\r\n1 always.exe\r\n0 absent.cfg\r\n");
  destination = Dest() + "\\";

  EXPECT_TRUE(Run(RunMode::Update));
  EXPECT_EQ(Join(sink.log), Join({"copying file keep.cfg .. Skip", "copying file always.exe .. Ok",
                                  "copying file absent.cfg .. Ok", "Done"}));
  EXPECT_EQ(Installed("keep.cfg"), "user cfg");
  EXPECT_EQ(Installed("always.exe"), "new exe");
  EXPECT_EQ(Installed("absent.cfg"), "new absent");
  EXPECT_EQ(sink.positions, (std::vector<int>{1, 2, 3})) << "a skipped file counts as handled";

  // Install mode overwrites kind 0 as well.
  EXPECT_TRUE(Run(RunMode::Install));
  EXPECT_EQ(Installed("keep.cfg"), "new cfg");
}

TEST_F(InstallRunTest, CopyErrorsAreLoggedAndTheRunGoesOn) {
  Payload("good.dat", "good");
  Manifest("2\r\n1 missing.dat\r\n1 good.dat\r\n");
  destination = Dest();

  EXPECT_FALSE(Run(RunMode::Install));
  EXPECT_EQ(Join(sink.log), Join({"copying file missing.dat .. Error", "copying file good.dat .. Ok", "Done"}))
      << "the run goes on after an error";
}

// setup.sha256 beside the manifest: the digest of each payload file, as setupini generate writes it.
TEST_F(InstallRunTest, WithChecksumsOnlyListedFilesWithTheirOwnBytesAreInstalled) {
  const std::string good = core::Sha256Hex("good");
  Payload("good.dat", "good");
  Payload("sub\\damaged.dat", "damaged on the share");
  Payload("unlisted.dat", "not in the list");
  Manifest("3\r\nD sub\r\n1 good.dat\r\n1 sub\\damaged.dat\r\n1 unlisted.dat\r\n");
  // Either separator, either case of the hex digits, LF or CR LF, sha256sum's binary mark.
  Payload("setup.sha256", good + "  good.dat\n" + core::Sha256Hex("what it was") + " *sub/damaged.dat\r\n");
  destination = Dest();
  ASSERT_TRUE(e2e::WriteFile(Dest("sub\\damaged.dat"), "what it was"));

  EXPECT_FALSE(Run(RunMode::Install));
  EXPECT_EQ(Join(sink.log), Join({"Create sub-dir \"" + Dest() + "\\sub\" .. Ok", "copying file good.dat .. Ok",
                                  "copying file sub\\damaged.dat .. Error", core::text::kChecksumDiffersLine,
                                  "copying file unlisted.dat .. Error", core::text::kNotInChecksumsLine, "Done"}));
  EXPECT_EQ(Installed("good.dat"), "good");
  EXPECT_EQ(Installed("sub\\damaged.dat"), "what it was") << "the old file stays";
  EXPECT_EQ(Installed("unlisted.dat"), "<missing>");
  EXPECT_EQ(e2e::ListFolder(Dest("sub")), std::vector<std::string>{"damaged.dat"}) << "a temporary file was left";
  EXPECT_EQ(sink.positions, (std::vector<int>{1, 2, 3}));

  // A damaged new file leaves nothing under its name.
  ASSERT_TRUE(e2e::RemoveTree(Dest("sub\\damaged.dat")));
  EXPECT_FALSE(Run(RunMode::Install));
  EXPECT_EQ(e2e::ListFolder(Dest("sub")), std::vector<std::string>{});
}

TEST_F(InstallRunTest, AChecksumFileThatCannotBeTrustedStopsTheRunBeforeAnything) {
  Payload("a.dat", "a");
  Manifest("1\r\nD sub\r\n1 a.dat\r\n");
  const struct {
    const char* what;
    std::string checksums;
    const char* error;
  } cases[] = {
      {"a short digest", "abc  a.dat\n", "setup.sha256, line 1: a line must start with 64 hex digits"},
      {"a path out of the folder", core::Sha256Hex("a") + "  a.dat\n" + core::Sha256Hex("a") + "  ../x\n",
       "setup.sha256, line 2: \"..\" in the path"},
      {"one blank", core::Sha256Hex("a") + " a.dat\n",
       "setup.sha256, line 1: the checksum must be followed by two blanks, or a blank and '*', then the path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Payload("setup.sha256", c.checksums);
    destination = Dest("never");
    try {
      Run(RunMode::Install);
      ADD_FAILURE() << "the run went on";
    } catch (const run::ChecksumFileError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_TRUE(sink.log.empty()) << Join(sink.log);
    EXPECT_FALSE(e2e::DirExists(Dest("never")));
  }
}

TEST_F(InstallRunTest, DirectoryRulesOfTheRun) {
  Payload("top.dat", "x");
  // A directory item with an empty path makes the destination itself; so does a top-level file.
  Manifest("1\r\nD\r\nD sub\\\r\n1 top.dat\r\n");
  destination = Dest("new\\deeper");

  EXPECT_TRUE(Run(RunMode::Install));
  const std::string d = Dest("new\\deeper") + "\\";
  const std::string expected = Join({"Create sub-dir \"" + d + "\" .. Ok", "Create sub-dir \"" + d + "sub\\\" .. Ok",
                                     "copying file top.dat .. Ok", "Done"});
  EXPECT_EQ(Join(sink.log), expected);
  // Again over what is there: folders given with a trailing backslash exist already, which is fine.
  EXPECT_TRUE(Run(RunMode::Update));
  EXPECT_EQ(Join(sink.log), expected);

  // A top-level file with no directory item: its folder, the destination, is made like any other.
  Manifest("1\r\n1 top.dat\r\n");
  destination = Dest("not-made-yet");
  EXPECT_TRUE(Run(RunMode::Install)) << Join(sink.log);
  EXPECT_EQ(Installed("not-made-yet\\top.dat"), "x");
}

TEST_F(InstallRunTest, AFailedDirectoryMakesTheRunUnclean) {
  Payload("top.dat", "x");
  ASSERT_TRUE(e2e::WriteFile(Dest("blocker"), "a file where a directory should go"));
  Manifest("1\r\nD blocker\\sub\r\n1 top.dat\r\n");
  destination = Dest();
  EXPECT_FALSE(Run(RunMode::Install));
  EXPECT_EQ(Join(sink.log),
            Join({"Create sub-dir \"" + Dest() + "\\blocker\\sub\" .. Error", "copying file top.dat .. Ok", "Done"}));
}

TEST_F(InstallRunTest, CountEdgeCases) {
  Payload("a", "1");
  Payload("b", "2");
  const struct { std::string manifest; int max; std::vector<int> positions; std::string shortLine; } cases[] = {
      {"", 0, {}, ""},                             // an empty manifest is a clean run that copies nothing
      {"0\r\n", 0, {}, ""},
      {"1\r\n1 a\r\n1 b\r\n", 1, {1, 2}, ""},      // more items than the count: the bar is full early
      {"-5\r\n1 a\r\n", 0, {1}, ""},               // a negative count is taken as 0
      {"100000\r\n1 a\r\n", 100000, {1}, "setup.ini lists 100000 files, found 1 .. Error"},  // beyond 16 bits
      {"$10\r\n", 16, {}, "setup.ini lists 16 files, found 0 .. Error"},
      // The manifest ends before its count: a cut download, an early Ctrl+Z, LF-only line ends.
      {"2\r\n", 2, {}, "setup.ini lists 2 files, found 0 .. Error"},
      {"2\r\n1 a\r\n\x1A" "1 b\r\n", 2, {1}, "setup.ini lists 2 files, found 1 .. Error"},
      {"1\nD dir\n1 a\n", 1, {}, "setup.ini lists 1 file, found 0 .. Error"},
  };
  for (const auto& c : cases) {
    Manifest(c.manifest);
    sink = RecordingSink{};
    destination = Dest();
    EXPECT_EQ(Run(RunMode::Install), c.shortLine.empty()) << "manifest: " << c.manifest;
    EXPECT_EQ(sink.progressMax, c.max) << "manifest: " << c.manifest;
    EXPECT_EQ(sink.positions, c.positions) << "manifest: " << c.manifest;
    ASSERT_FALSE(sink.log.empty());
    EXPECT_EQ(sink.log.back(), "Done");
    const std::string beforeDone = sink.log.size() >= 2 ? sink.log[sink.log.size() - 2] : "";
    if (c.shortLine.empty()) {
      EXPECT_EQ(beforeDone.find("setup.ini lists"), std::string::npos) << "manifest: " << c.manifest;
    } else {
      EXPECT_EQ(beforeDone, c.shortLine) << "manifest: " << c.manifest;
    }
  }
  Manifest("");
  sink = RecordingSink{};
  destination = Dest();
  Run(RunMode::Install);
  EXPECT_EQ(Join(sink.log), Join({"Done"}));

  // A LF-only manifest is one long count line: nothing is installed, and the log says so.
  Manifest("1\nD dir\n1 a\n");
  sink = RecordingSink{};
  destination = Dest("lf");
  EXPECT_FALSE(Run(RunMode::Install));
  EXPECT_EQ(Join(sink.log), Join({"setup.ini lists 1 file, found 0 .. Error", "Done"}));
  EXPECT_FALSE(e2e::DirExists(Dest("lf")));
}

TEST_F(InstallRunTest, ParentComponentsAreRefused) {
  Payload("inside.dat", "x");
  ASSERT_TRUE(e2e::WriteFile(source.Join("..\\outside-source.dat"), "secret"));
  Manifest("3\r\nD ..\\escaped\r\n1 ..\\outside-source.dat\r\n1 sub\\..\\..\\escaped.dat\r\n1 inside.dat\r\n");
  destination = Dest("inst");
  ASSERT_TRUE(e2e::CreateDirectories(Dest("inst")));

  EXPECT_FALSE(Run(RunMode::Install));
  const std::string d = Dest("inst") + "\\";
  EXPECT_EQ(Join(sink.log), Join({"Create sub-dir \"" + d + "..\\escaped\" .. Error",
                                  "copying file ..\\outside-source.dat .. Error",
                                  "copying file sub\\..\\..\\escaped.dat .. Error", "copying file inside.dat .. Ok",
                                  "Done"}));
  EXPECT_FALSE(e2e::DirExists(Dest("escaped")));
  EXPECT_FALSE(e2e::FileExists(Dest("outside-source.dat")));
  EXPECT_FALSE(e2e::FileExists(Dest("escaped.dat")));
  EXPECT_FALSE(e2e::DirExists(Dest("inst\\sub"))) << "nothing is made for a refused item";
  e2e::RemoveTree(source.Join("..\\outside-source.dat"));
}

TEST_F(InstallRunTest, PathsThatNameSomethingElseAreRefused) {
  // Each of these would install another file than the one named, or put it somewhere else: a path cut at
  // 255 characters, a drive, a stream, a control character (the system stops reading a name at a NUL).
  // 256 characters; cut to 255 they end in blanks, which the system drops: "a.txt" would be installed.
  const std::string cut = "a.txt" + std::string(250, ' ') + "x";
  Payload("a.txt", "the wrong file");
  Payload("a", "the wrong file");
  Payload("good.txt", "good");
  const std::string nul("1 a\0b.txt\r\n", 11);
  Manifest("6\r\n"
           "D C:\\evil\r\n"
           "D x:y\r\n"
           "1 " + cut + "\r\n"
           "1 a.txt:s\r\n"
           "1 C:x.txt\r\n" + nul +
           "1 a\x07" "b.txt\r\n"
           "1 good.txt\r\n");
  destination = Dest();

  EXPECT_FALSE(Run(RunMode::Install));
  const std::string d = Dest() + "\\";
  EXPECT_EQ(Join(sink.log), Join({"Create sub-dir \"" + d + "C:\\evil\" .. Error", "Create sub-dir \"" + d + "x:y\" .. Error",
                                  "copying file " + cut.substr(0, 255) + " .. Error", "copying file a.txt:s .. Error",
                                  "copying file C:x.txt .. Error", "copying file a?b.txt .. Error",
                                  "copying file a?b.txt .. Error", "copying file good.txt .. Ok", "Done"}));
  EXPECT_EQ(e2e::ListFolder(Dest()), std::vector<std::string>{"good.txt"}) << "something was made for a refused item";
  EXPECT_EQ(sink.positions, (std::vector<int>{1, 2, 3, 4, 5, 6})) << "refused files count as found";
}

// The run holds every folder it works in without delete sharing: nobody takes one away or renames it
// while the run goes on, so what it copies lands in the folder it checked.
TEST_F(InstallRunTest, AFolderTheRunWorksInCannotBeTakenAwayMeanwhile) {
  Payload("sub\\a.txt", "a");
  Payload("sub\\b.txt", "b");
  Payload("sub\\c.txt", "c");
  Manifest("3\r\nD sub\r\n1 sub\\a.txt\r\n1 sub\\b.txt\r\n1 sub\\c.txt\r\n");
  destination = Dest();
  // After the first file of the folder is in, someone else tries to take the folder away.
  bool tried = false;
  DWORD removeCode = ERROR_SUCCESS, renameCode = ERROR_SUCCESS;
  sink.onLook = [&] {
    if (!tried && !sink.log.empty() && sink.log.back() == "copying file sub\\a.txt .. Ok") {
      tried = true;
      ASSERT_TRUE(DeleteFileA(Dest("sub\\a.txt").c_str())) << "the files are not held, only the folder";
      if (!RemoveDirectoryA(Dest("sub").c_str())) removeCode = GetLastError();
      if (!MoveFileA(Dest("sub").c_str(), Dest("elsewhere").c_str())) renameCode = GetLastError();
    }
  };

  EXPECT_TRUE(Run(RunMode::Install)) << Join(sink.log);
  ASSERT_TRUE(tried) << "the folder was not tried during the run";
  EXPECT_EQ(removeCode, static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "the folder was removed";
  EXPECT_EQ(renameCode, static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "the folder was renamed";
  EXPECT_EQ(Join(sink.log), Join({"Create sub-dir \"" + Dest() + "\\sub\" .. Ok", "copying file sub\\a.txt .. Ok",
                                  "copying file sub\\b.txt .. Ok", "copying file sub\\c.txt .. Ok", "Done"}));
  EXPECT_EQ(Installed("sub\\b.txt"), "b");
  EXPECT_EQ(Installed("sub\\c.txt"), "c");
  EXPECT_TRUE(RemoveDirectoryA(Dest("elsewhere").c_str()) == FALSE) << "nothing was renamed";
  EXPECT_TRUE(RemoveDirectoryA(Dest("sub").c_str()) == FALSE) << "a folder that holds files is no empty one";
}

// Where the system lets a held folder be renamed anyway (Wine, from outside its programs; here a Unix rename
// stands in for it), what went into it is not at its place: the run says so and is not clean, and nothing
// goes through the link put in the folder's place.
TEST_F(InstallRunTest, AFolderMovedAwayDuringTheRunIsToldAndTheRunFails) {
  Payload("sub\\a.txt", "a");
  Payload("sub\\b.txt", "b");
  Manifest("2\r\nD sub\r\n1 sub\\a.txt\r\n1 sub\\b.txt\r\n");
  destination = Dest();
  e2e::TempDir outside;
  std::optional<e2e::UnixLink> link;
  bool moved = false;
  sink.onLook = [&] {
    if (!moved && !sink.log.empty() && sink.log.back() == "copying file sub\\a.txt .. Ok") {
      moved = e2e::UnixRename(Dest("sub"), Dest("away"));
      link.emplace(outside.Path(), Dest("sub"));
    }
  };
  EXPECT_FALSE(Run(RunMode::Install)) << Join(sink.log);
  ASSERT_TRUE(moved);
  EXPECT_EQ(Join(sink.log), Join({"Create sub-dir \"" + Dest() + "\\sub\" .. Ok", "copying file sub\\a.txt .. Ok",
                                  "copying file sub\\b.txt .. Ok", "Check sub-dir \"" + Dest() + "\\sub\" .. Error",
                                  "Done"}));
  EXPECT_EQ(e2e::ListFolder(outside.Path()), std::vector<std::string>{}) << "written through the link";
  EXPECT_EQ(Installed("away\\b.txt"), "b") << "the copy went into the folder the run held";
}

TEST_F(InstallRunTest, ManifestErrorsStopTheRunAndCloseTheFile) {
  destination = Dest();
  try {
    Run(RunMode::Install);
    FAIL() << "a missing manifest did not stop the run";
  } catch (const InOutError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  EXPECT_TRUE(sink.log.empty()) << Join(sink.log);

  Manifest("three\r\n1 a\r\n");
  try {
    Run(RunMode::Install);
    FAIL() << "a bad count did not stop the run";
  } catch (const core::ManifestError& e) {
    EXPECT_STREQ(e.what(), "Invalid numeric input");
  }
  EXPECT_TRUE(sink.log.empty()) << "a run stopped by its manifest logged " << Join(sink.log);
  EXPECT_TRUE(DeleteFileA(source.Join("setup.ini").c_str())) << "the manifest was left open";
}

}  // namespace
