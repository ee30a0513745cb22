// The log file: what a reader finds in it during a run, after a kill and at the end.
#include "run/RunLog.h"

#include <gtest/gtest.h>

#include "tests/support/Driver.h"

using run::LocalTimeText;
using run::RunLog;
using run::RunSink;
using run::SinkPair;

namespace {

// An absent file reads as "<missing>", so a comparison with "" passes only for a file that exists
// and is empty.
std::string Content(const std::string& path) { return e2e::ReadFile(path).value_or("<missing>"); }

TEST(RunLog, EveryLineIsInTheFileAsSoonAsItIsComplete) {
  e2e::TempDir dir;
  const std::string path = dir.Join("setup.log");
  // The older text must be the longer one: if Open kept the old bytes and wrote over them, its
  // tail would still show after the new lines.
  ASSERT_TRUE(e2e::WriteFile(path, "an older log, longer than the new one will be"));
  RunLog log;
  ASSERT_TRUE(log.Open(path));
  EXPECT_EQ(Content(path), "") << "an existing log is replaced";

  log.Line("Mode: Install");
  log.ItemStarts(run::Action::Copy, "a.txt");
  // A kill here still leaves the item that was under way, read while the log is open (as a tool would).
  EXPECT_EQ(Content(path), "Mode: Install\r\ncopying file a.txt .. ");
  log.ItemEnds(run::Outcome::Ok);
  log.RunEnds();
  // A lone \r breaks a line just as \r\n does, so this one call puts two lines in the file, each
  // ended by \r\n.
  log.Line("Warning : during setup was some errors !\rSee log");  // a box's text: two lines
  // Empty lines are dropped and the final \n adds none: the file gets "a\r\nb\r\n".
  log.Line("a\r\n\r\nb\n");
  log.ProgressMax(3);  // the bar and the window's looks at its messages are not the file's business
  log.Progress(1);
  log.LetMessagesThrough();
  log.Close(1603);
  EXPECT_EQ(Content(path),
            "Mode: Install\r\ncopying file a.txt .. Ok\r\nDone\r\nWarning : during setup was some errors !\r\n"
            "See log\r\na\r\nb\r\nExit code: 1603\r\n");
  EXPECT_FALSE(log.IsOpen());
}

TEST(RunLog, TheHeaderGoesOutWithTheFirstLineAndALaterRunSaysWhereItGoes) {
  e2e::TempDir dir;
  const std::string path = dir.Join("setup.log");
  RunLog log;
  ASSERT_TRUE(log.Open(path));
  log.SetHeader("C:\\dist\\setup.exe", "\"C:\\dist\\setup.exe\" /LOG=x");
  log.SetRun("C:\\Field\\", "Install");
  // Nothing has been written yet, so this pair replaces the one before it: "C:\Field\" and
  // "Install" appear nowhere in the expected text.
  log.SetRun("D:\\Typed\\", "Update");  // the first run's, until anything is written
  EXPECT_EQ(Content(path), "") << "a header alone is not written";
  log.RunEnds();
  // The header is out by now, so a new run adds just its Destination and Mode lines; Setup and
  // Command line are not repeated.
  log.SetRun("E:\\Again\\", "Install");
  log.Close(0);
  const std::string text = Content(path);
  ASSERT_GT(text.size(), 6u);
  EXPECT_EQ(text.substr(0, 6), "Date: ");
  // The Date line differs from run to run, so only its first six characters are compared, and the
  // exact comparison starts after the first \r\n. With no line end at all, npos + 2 wraps to 1 and
  // the comparison fails without throwing, since the text is longer than that.
  EXPECT_EQ(text.substr(text.find("\r\n") + 2),
            "Setup: C:\\dist\\setup.exe\r\nDestination: D:\\Typed\\\r\nMode: Update\r\n"
            "Command line: \"C:\\dist\\setup.exe\" /LOG=x\r\nDone\r\nDestination: E:\\Again\\\r\nMode: Install\r\n"
            "Exit code: 0\r\n");
}

TEST(RunLog, WithoutAFileEverythingIsIgnored) {
  e2e::TempDir dir;
  RunLog log;
  // Open does not create the folder on the way. It hands back the system's error, and the calls
  // below must then do nothing; the empty listing at the end shows that neither a file nor a
  // folder came of them.
  const utils::SysResult opened = log.Open(dir.Join("no such folder\\setup.log"));
  EXPECT_FALSE(opened);
  EXPECT_EQ(opened.code, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(log.IsOpen());
  log.Line("x");
  log.ItemStarts(run::Action::Copy, "y");
  log.ItemEnds(run::Outcome::Ok);
  log.Close(0);
  EXPECT_TRUE(e2e::ListFolder(dir.Path()).empty());
}

// Records the calls it gets, one word each.
class CallRecorder : public RunSink {
 public:
  // Each entry ends with a space, and the values stand in it, so one string comparison checks the
  // calls, their arguments and their order.
  std::string calls;
  void ItemStarts(run::Action, const std::string& subject) override { calls += "begin:" + subject + " "; }
  void ItemEnds(run::Outcome outcome, run::Reason) override {
    calls += std::string("outcome:") + run::OutcomeWord(outcome) + " ";
  }
  void ManifestShort(std::int32_t count, int found) override {
    calls += "short:" + std::to_string(count) + "/" + std::to_string(found) + " ";
  }
  void RoomShort(std::uint64_t needed, std::uint64_t free) override {
    calls += "room:" + std::to_string(needed) + "/" + std::to_string(free) + " ";
  }
  void NothingRemoved() override { calls += "nothing "; }
  void RunEnds() override { calls += "end "; }
  void ProgressMax(int max) override { calls += "max:" + std::to_string(max) + " "; }
  void Progress(int position) override { calls += "pos:" + std::to_string(position) + " "; }
  void LetMessagesThrough() override { calls += "look "; }
};

TEST(SinkPair, HandsEveryCallToBothInOrder) {
  // Each recorder has a string of its own: the test fixes the order of calls within each sink, not
  // which of the two gets a call first.
  CallRecorder first, second;
  SinkPair both(first, second);
  both.ProgressMax(2);
  both.ItemStarts(run::Action::Copy, "a");
  both.LetMessagesThrough();
  both.ItemEnds(run::Outcome::Ok, run::Reason::None);
  both.Progress(1);
  both.ManifestShort(2, 1);
  both.NothingRemoved();
  both.RunEnds();
  const std::string expected = "max:2 begin:a look outcome:Ok pos:1 short:2/1 nothing end ";
  EXPECT_EQ(first.calls, expected);
  EXPECT_EQ(second.calls, expected);
}

TEST(RunLog, LocalTimeTextIsADateAndATime) {
  const std::string text = LocalTimeText();
  ASSERT_EQ(text.size(), 19u) << text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // '9' stands for any digit, so the pattern is 9999-99-99 99:99:99, 19 characters. The length
    // is asserted first because these positions mean nothing in a text of another length.
    const char expected = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '9';
    if (expected == '9') {
      EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
    } else {
      EXPECT_EQ(text[i], expected) << text;
    }
  }
  EXPECT_EQ(text.substr(0, 2), "20") << text;
}

}  // namespace
