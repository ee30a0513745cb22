// How a run speaks to whoever started it: typed events (which item starts, how it ended, progress, the
// run's end) and the moments it lets a window look at its messages. The window shows them, the log file
// records them, tests collect them; LineSink turns them into the log's lines in one place.
#pragma once

#include <cstdint>
#include <string>

namespace run {

// What became of one item; the log shows it as its word, appended to the item's line.
enum class Outcome { Ok, Error, Skip, Absent, Kept };

// What a run does with an item.
enum class Action {
  CreateFolder,    // a directory item
  Copy,            // a file item
  RemoveShortcut,  // the uninstall's shortcuts
  RemoveFile,
  RemoveFolder,
  CheckFolder,     // a folder the run worked in, found moved or replaced at its end
  // What is undone or finished of a run (this one, or one a kill interrupted), and what waits for a restart:
  RestoreFile,         // an old file's bytes put back under its name
  RemoveTemporary,     // a temporary of the run's, or a replaced file's old bytes no longer needed
  UndoInterrupted,     // the summary of an interrupted run undone (subject: the destination)
  FinishInterrupted,   // ... of an interrupted run that was whole, finished
  UndoRun,             // ... of this run undone after a failure
  ReplaceAtRestart,    // a file in use, replaced by its new bytes when Windows restarts
  RemoveAtRestart,     // an old file still in use, removed when Windows restarts
  CheckRoom,           // the destination's drive, asked for room before anything is changed
  BeginJournal,        // the run's journal, which could not be written: nothing is changed
};

// Why an item that ended in Error was not done, when the log says it on a line of its own.
enum class Reason { None, NotInChecksums, ChecksumDiffers };

// What a run tells its client, in order.
class RunSink {
 public:
  virtual ~RunSink() = default;
  // An item begins: its action and what it acts on (a folder's full path, a file's relative path, a
  // shortcut's full path), as the run knows it.
  virtual void ItemStarts(Action action, const std::string& subject) = 0;
  // The item begun last ended so.
  virtual void ItemEnds(Outcome outcome, Reason reason = Reason::None) = 0;
  // The manifest ended before the file items its count announced: the run is failed.
  virtual void ManifestShort(std::int32_t count, int found) = 0;
  // The destination's drive (after a CheckRoom item) has less room than the run needs.
  virtual void RoomShort(std::uint64_t needed, std::uint64_t free) = 0;
  // An uninstall that removes nothing at all (its manifest cannot be trusted, or the user said No).
  virtual void NothingRemoved() = 0;
  // The run is over: its last line.
  virtual void RunEnds() = 0;
  // The number of file items the manifest announces (never negative), then each one handled.
  virtual void ProgressMax(int max) = 0;
  virtual void Progress(int position) = 0;
  // Called between items and during long copies, often: a window repaints here (at its own pace).
  virtual void LetMessagesThrough() = 0;
};

// The word of an outcome: "Ok", "Error", "Skip", "Absent", "Kept".
const char* OutcomeWord(Outcome outcome);

// The log's texts of a run, made here once: an item's line opens with its action ("copying file a.txt ..
// ") and is completed by its outcome word; a reason, a short manifest, "Nothing was removed." and "Done"
// are lines of their own. Control characters in a subject are shown as '?', so that no subject can end
// the log's text or forge a line of its own.
class LineSink : public RunSink {
 public:
  void ItemStarts(Action action, const std::string& subject) final;
  void ItemEnds(Outcome outcome, Reason reason = Reason::None) final;
  void ManifestShort(std::int32_t count, int found) final;
  void RoomShort(std::uint64_t needed, std::uint64_t free) final;
  void NothingRemoved() final;
  void RunEnds() final;

  // A line from outside the run (a message, a header line), after whatever line is open.
  void FreeLine(const std::string& text);

 protected:
  // A new line with this text.
  virtual void LineBegins(const std::string& text) = 0;
  // Text appended to the line begun last.
  virtual void LineGoesOn(const std::string& text) = 0;
  // The line begun last is complete: nothing more comes to it.
  virtual void LineEnds() {}

 private:
  void EndOpenLine();
  bool open_ = false;  // an item's line waits for its outcome
};

// Hands everything a run reports to two sinks in turn: the window and the log file.
class SinkPair : public RunSink {
 public:
  SinkPair(RunSink& first, RunSink& second) : first_(first), second_(second) {}
  void ItemStarts(Action action, const std::string& subject) override {
    first_.ItemStarts(action, subject);
    second_.ItemStarts(action, subject);
  }
  void ItemEnds(Outcome outcome, Reason reason) override {
    first_.ItemEnds(outcome, reason);
    second_.ItemEnds(outcome, reason);
  }
  void ManifestShort(std::int32_t count, int found) override {
    first_.ManifestShort(count, found);
    second_.ManifestShort(count, found);
  }
  void RoomShort(std::uint64_t needed, std::uint64_t free) override {
    first_.RoomShort(needed, free);
    second_.RoomShort(needed, free);
  }
  void NothingRemoved() override {
    first_.NothingRemoved();
    second_.NothingRemoved();
  }
  void RunEnds() override {
    first_.RunEnds();
    second_.RunEnds();
  }
  void ProgressMax(int max) override {
    first_.ProgressMax(max);
    second_.ProgressMax(max);
  }
  void Progress(int position) override {
    first_.Progress(position);
    second_.Progress(position);
  }
  void LetMessagesThrough() override {
    first_.LetMessagesThrough();
    second_.LetMessagesThrough();
  }

 private:
  RunSink& first_;
  RunSink& second_;
};

}  // namespace run
