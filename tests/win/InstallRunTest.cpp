// The install run against a recording view: log lines, outcomes, progress and the files on disk.
#include "ui/InstallRun.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "core/Manifest.h"
#include "tests/e2e/Driver.h"
#include "utils/vl_file.h"

namespace {

// Records what the run does to the window.
class RecordingView : public InstallView {
 public:
  std::string destination;
  std::vector<std::string> log;
  std::vector<std::string> messages;
  int progressMax = -1;
  std::vector<int> positions;
  int pumps = 0;
  int begins = 0, ends = 0;
  bool enabled = true;
  bool logFocused = false;

  void BeginRun() override {
    ++begins;
    enabled = false;
    log.clear();
  }
  void EndRun() override {
    ++ends;
    enabled = true;
  }
  std::string Destination() override { return destination; }
  void SetDestination(const std::string& text) override { destination = text; }
  void AddLogLine(const std::string& line) override { log.push_back(line); }
  void AppendToLastLogLine(const std::string& text) override {
    ASSERT_FALSE(log.empty()) << "append to an empty log";
    log.back() += text;
  }
  void SetProgressMax(int max) override { progressMax = max; }
  void SetProgressPosition(int position) override { positions.push_back(position); }
  void ProcessMessages() override { ++pumps; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void FocusLog() override {
    EXPECT_TRUE(enabled) << "the log gets the focus after the controls are back";
    logFocused = true;
  }
};

std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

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
  bool Run(SetupMode mode) { return RunInstall(view, Src(), mode); }

  e2e::TempDir source, target;
  RecordingView view;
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
  view.destination = Dest();  // typed without the trailing backslash

  EXPECT_TRUE(Run(SetupMode::Install));

  const std::string d = Dest() + "\\";
  EXPECT_EQ(view.destination, d) << "the field shows the destination with its backslash";
  EXPECT_EQ(Join(view.log), Join({"Create sub-dir \"" + d + "doc\" .. Ok", "Create sub-dir \"" + d + "doc\\English\" .. Ok",
                                  "copying file tarnwick.exe .. Ok", "copying file doc\\English\\index.htm .. Ok",
                                  "copying file data\\hosts.txt .. Ok", "Done"}));
  EXPECT_EQ(view.progressMax, 3);
  EXPECT_EQ(view.positions, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Installed("tarnwick.exe"), "program");
  EXPECT_EQ(Installed("doc\\English\\index.htm"), "help");
  EXPECT_EQ(Installed("data\\hosts.txt"), "hosts") << "a file's directory is made when missing";
  EXPECT_EQ(view.begins, 1);
  EXPECT_EQ(view.ends, 1);
  EXPECT_TRUE(view.messages.empty()) << view.messages.front();
  EXPECT_EQ(view.pumps, 7) << "messages are processed once per manifest line";
}

TEST_F(InstallRunTest, UpdateKeepsExistingKind0FilesAndReplacesKind1) {
  Payload("keep.cfg", "new cfg");
  Payload("always.exe", "new exe");
  Payload("absent.cfg", "new absent");
  ASSERT_TRUE(e2e::WriteFile(Dest("keep.cfg"), "user cfg"));
  ASSERT_TRUE(e2e::WriteFile(Dest("always.exe"), "old exe"));
  Manifest("3\r\n0 keep.cfg\r\n1 always.exe\r\n0 absent.cfg\r\n");
  view.destination = Dest() + "\\";

  EXPECT_TRUE(Run(SetupMode::Update));
  EXPECT_EQ(Join(view.log), Join({"copying file keep.cfg .. Skip", "copying file always.exe .. Ok",
                                  "copying file absent.cfg .. Ok", "Done"}));
  EXPECT_EQ(Installed("keep.cfg"), "user cfg");
  EXPECT_EQ(Installed("always.exe"), "new exe");
  EXPECT_EQ(Installed("absent.cfg"), "new absent");
  EXPECT_EQ(view.positions, (std::vector<int>{1, 2, 3})) << "a skipped file counts as handled";

  // Install mode overwrites kind 0 as well.
  EXPECT_TRUE(Run(SetupMode::Install));
  EXPECT_EQ(Installed("keep.cfg"), "new cfg");
}

TEST_F(InstallRunTest, CopyErrorsAreLoggedAndEndInTheWarning) {
  Payload("good.dat", "good");
  Manifest("2\r\n1 missing.dat\r\n1 good.dat\r\n");
  view.destination = Dest();

  EXPECT_FALSE(Run(SetupMode::Install));
  EXPECT_EQ(Join(view.log), Join({"copying file missing.dat .. Error", "copying file good.dat .. Ok", "Done"}))
      << "the run goes on after an error";
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0], "Warning : during setup was some errors !\rSee log");
  EXPECT_TRUE(view.logFocused);
  EXPECT_TRUE(view.enabled);
}

TEST_F(InstallRunTest, DirectoryRulesOfTheRun) {
  Payload("top.dat", "x");
  // A directory item with an empty path makes the destination itself; so does a top-level file.
  Manifest("1\r\nD\r\nD sub\\\r\n1 top.dat\r\n");
  view.destination = Dest("new\\deeper");

  EXPECT_TRUE(Run(SetupMode::Install));
  const std::string d = Dest("new\\deeper") + "\\";
  const std::string expected = Join({"Create sub-dir \"" + d + "\" .. Ok", "Create sub-dir \"" + d + "sub\\\" .. Ok",
                                     "copying file top.dat .. Ok", "Done"});
  EXPECT_EQ(Join(view.log), expected);
  // Again over what is there: folders given with a trailing backslash exist already, which is fine.
  EXPECT_TRUE(Run(SetupMode::Update));
  EXPECT_EQ(Join(view.log), expected);

  // A top-level file with no directory item: its folder, the destination, is made like any other.
  Manifest("1\r\n1 top.dat\r\n");
  view.destination = Dest("not-made-yet");
  EXPECT_TRUE(Run(SetupMode::Install)) << Join(view.log);
  EXPECT_EQ(Installed("not-made-yet\\top.dat"), "x");
}

TEST_F(InstallRunTest, AFailedDirectoryMakesTheRunUnclean) {
  Payload("top.dat", "x");
  ASSERT_TRUE(e2e::WriteFile(Dest("blocker"), "a file where a directory should go"));
  Manifest("1\r\nD blocker\\sub\r\n1 top.dat\r\n");
  view.destination = Dest();
  EXPECT_FALSE(Run(SetupMode::Install));
  EXPECT_EQ(Join(view.log),
            Join({"Create sub-dir \"" + Dest() + "\\blocker\\sub\" .. Error", "copying file top.dat .. Ok", "Done"}));
  EXPECT_EQ(view.messages, std::vector<std::string>{kSetupErrorsWarning});
  EXPECT_TRUE(view.logFocused);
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
    view = RecordingView{};
    view.destination = Dest();
    EXPECT_EQ(Run(SetupMode::Install), c.shortLine.empty()) << "manifest: " << c.manifest;
    EXPECT_EQ(view.progressMax, c.max) << "manifest: " << c.manifest;
    EXPECT_EQ(view.positions, c.positions) << "manifest: " << c.manifest;
    ASSERT_FALSE(view.log.empty());
    EXPECT_EQ(view.log.back(), "Done");
    const std::string beforeDone = view.log.size() >= 2 ? view.log[view.log.size() - 2] : "";
    if (c.shortLine.empty()) {
      EXPECT_EQ(beforeDone.find("setup.ini lists"), std::string::npos) << "manifest: " << c.manifest;
      EXPECT_TRUE(view.messages.empty()) << "manifest: " << c.manifest;
    } else {
      EXPECT_EQ(beforeDone, c.shortLine) << "manifest: " << c.manifest;
      EXPECT_EQ(view.messages, std::vector<std::string>{kSetupErrorsWarning}) << "manifest: " << c.manifest;
    }
  }
  Manifest("");
  view = RecordingView{};
  view.destination = Dest();
  Run(SetupMode::Install);
  EXPECT_EQ(Join(view.log), Join({"Done"}));

  // A LF-only manifest is one long count line: nothing is installed, and the log says so.
  Manifest("1\nD dir\n1 a\n");
  view = RecordingView{};
  view.destination = Dest("lf");
  EXPECT_FALSE(Run(SetupMode::Install));
  EXPECT_EQ(Join(view.log), Join({"setup.ini lists 1 file, found 0 .. Error", "Done"}));
  EXPECT_FALSE(e2e::DirExists(Dest("lf")));
}

TEST_F(InstallRunTest, ParentComponentsAreRefused) {
  Payload("inside.dat", "x");
  ASSERT_TRUE(e2e::WriteFile(source.Join("..\\outside-source.dat"), "secret"));
  Manifest("3\r\nD ..\\escaped\r\n1 ..\\outside-source.dat\r\n1 sub\\..\\..\\escaped.dat\r\n1 inside.dat\r\n");
  view.destination = Dest("inst");
  ASSERT_TRUE(e2e::CreateDirectories(Dest("inst")));

  EXPECT_FALSE(Run(SetupMode::Install));
  const std::string d = Dest("inst") + "\\";
  EXPECT_EQ(Join(view.log), Join({"Create sub-dir \"" + d + "..\\escaped\" .. Error",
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
  view.destination = Dest();

  EXPECT_FALSE(Run(SetupMode::Install));
  const std::string d = Dest() + "\\";
  EXPECT_EQ(Join(view.log), Join({"Create sub-dir \"" + d + "C:\\evil\" .. Error", "Create sub-dir \"" + d + "x:y\" .. Error",
                                  "copying file " + cut.substr(0, 255) + " .. Error", "copying file a.txt:s .. Error",
                                  "copying file C:x.txt .. Error", "copying file a?b.txt .. Error",
                                  "copying file a?b.txt .. Error", "copying file good.txt .. Ok", "Done"}));
  EXPECT_EQ(e2e::ListFolder(Dest()), std::vector<std::string>{"good.txt"}) << "something was made for a refused item";
  EXPECT_EQ(view.positions, (std::vector<int>{1, 2, 3, 4, 5, 6})) << "refused files count as found";
}

TEST_F(InstallRunTest, EmptyOrRelativeDestinationsTouchNothing) {
  Manifest("1\r\nD x\r\n");
  const struct { const char* destination; const char* message; } cases[] = {
      {"", kEmptyDestinationMessage},
      {"  \t ", kEmptyDestinationMessage},
      {"Tarnwick", kRelativeDestinationMessage},  // would land in the current folder: the distribution
      {"C:Tarnwick", kRelativeDestinationMessage},
      {"\\Tarnwick", kRelativeDestinationMessage},
      {"\\\\server", kRelativeDestinationMessage},
  };
  for (const auto& c : cases) {
    view = RecordingView{};
    view.destination = c.destination;
    EXPECT_FALSE(Run(SetupMode::Install)) << "destination: " << c.destination;
    EXPECT_EQ(view.begins, 0) << "the controls were disabled for a run that cannot start: " << c.destination;
    EXPECT_TRUE(view.log.empty()) << c.destination;
    EXPECT_EQ(view.messages, std::vector<std::string>{c.message}) << "destination: " << c.destination;
    EXPECT_EQ(view.destination, c.destination) << "the field was changed";
  }
}

TEST_F(InstallRunTest, BlanksAroundTheDestinationAreDropped) {
  Payload("a", "1");
  Manifest("1\r\nD sub\r\n1 a\r\n");
  view.destination = "  " + Dest() + " \t";
  EXPECT_TRUE(Run(SetupMode::Install)) << Join(view.log);
  EXPECT_EQ(view.destination, Dest() + "\\");
  EXPECT_EQ(view.log[0], "Create sub-dir \"" + Dest() + "\\sub\" .. Ok");
  EXPECT_EQ(Installed("a"), "1");
}

TEST_F(InstallRunTest, ManifestErrorsGiveTheControlsBackAndCloseTheFile) {
  view.destination = Dest();
  try {
    Run(SetupMode::Install);
    FAIL() << "a missing manifest did not stop the run";
  } catch (const InOutError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  EXPECT_TRUE(view.enabled) << "controls left disabled after a missing manifest";
  EXPECT_EQ(view.destination, Dest()) << "the destination is normalised only after the manifest opened";

  Manifest("three\r\n1 a\r\n");
  try {
    Run(SetupMode::Install);
    FAIL() << "a bad count did not stop the run";
  } catch (const core::ManifestError& e) {
    EXPECT_STREQ(e.what(), "Invalid numeric input");
  }
  EXPECT_TRUE(view.enabled) << "controls left disabled after a bad count";
  EXPECT_TRUE(DeleteFileA(source.Join("setup.ini").c_str())) << "the manifest was left open";
}

}  // namespace
