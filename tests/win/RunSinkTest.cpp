// The log's texts of a run, made in one place from its typed events: every line as it stands in the log.
#include "run/RunSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/RunTestSupport.h"

namespace {

using run::Action;
using run::Outcome;
using run::Reason;
using testsupport::Join;
using testsupport::RecordingSink;

TEST(LineSink, EveryEventReadsAsTheLogHasAlwaysShownIt) {
  RecordingSink sink;
  sink.ItemStarts(Action::CreateFolder, "C:\\Tarnwick\\doc");
  sink.ItemEnds(Outcome::Ok);
  sink.ItemStarts(Action::Copy, "doc\\index.htm");
  sink.ItemEnds(Outcome::Error, Reason::ChecksumDiffers);
  sink.ItemStarts(Action::Copy, "tarnwick.cfg");
  sink.ItemEnds(Outcome::Skip);
  sink.ItemStarts(Action::Copy, "extra.dat");
  sink.ItemEnds(Outcome::Error, Reason::NotInChecksums);
  sink.ManifestShort(2, 1);
  sink.ManifestShort(1, 0);
  sink.ItemStarts(Action::RemoveShortcut, "C:\\Desktop\\Tarnwick.lnk");
  sink.ItemEnds(Outcome::Absent);
  sink.ItemStarts(Action::RemoveFile, "tarnwick.cfg");
  sink.ItemEnds(Outcome::Kept);
  sink.ItemStarts(Action::RemoveFolder, "C:\\Tarnwick\\doc");
  sink.ItemEnds(Outcome::Ok);
  sink.NothingRemoved();
  sink.RunEnds();
  EXPECT_EQ(Join(sink.log),
            Join({"Create sub-dir \"C:\\Tarnwick\\doc\" .. Ok", "copying file doc\\index.htm .. Error",
                  "The file differs from its checksum in setup.sha256 (damaged or replaced): it was not installed.",
                  "copying file tarnwick.cfg .. Skip", "copying file extra.dat .. Error",
                  "setup.sha256 does not list this file: it was not installed.",
                  "setup.ini lists 2 files, found 1 .. Error", "setup.ini lists 1 file, found 0 .. Error",
                  "Remove shortcut C:\\Desktop\\Tarnwick.lnk .. Absent", "Remove file tarnwick.cfg .. Kept",
                  "Remove sub-dir \"C:\\Tarnwick\\doc\" .. Ok", "Nothing was removed.", "Done"}));
}

// A control character in a subject would end the window's text at a NUL or forge a line of its own.
TEST(LineSink, SubjectsAreShownPrintable) {
  RecordingSink sink;
  sink.ItemStarts(Action::Copy, std::string("a\0b\r\nExit code: 0", 17));
  sink.ItemEnds(Outcome::Error);
  ASSERT_EQ(sink.log.size(), 1u);
  EXPECT_EQ(sink.log[0], "copying file a?b??Exit code: 0 .. Error");
}

// Whatever comes while an item's line is open (a message, a line of its own) closes it first: the outcome
// never lands on another line's text.
class EndsRecorder : public run::LineSink {
 public:
  std::string text;
  void ProgressMax(int) override {}
  void Progress(int) override {}
  void LetMessagesThrough() override {}

 private:
  void LineBegins(const std::string& line) override { text += "[" + line; }
  void LineGoesOn(const std::string& more) override { text += more; }
  void LineEnds() override { text += "]"; }
};

TEST(LineSink, AnOpenLineIsClosedBeforeAnythingElse) {
  EndsRecorder sink;
  sink.ItemStarts(Action::Copy, "a");
  sink.FreeLine("a message");
  sink.ItemStarts(Action::Copy, "b");
  sink.ItemEnds(Outcome::Ok);
  sink.RunEnds();
  EXPECT_EQ(sink.text, "[copying file a .. ][a message][copying file b .. Ok][Done]");
}

}  // namespace
