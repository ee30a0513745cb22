// How a run speaks to whoever started it: log lines with typed outcomes, the bar, and the moments it lets
// a window look at its messages. The window shows it, the log file records it, tests collect it.
#pragma once

#include <string>

namespace run {

// What became of one item; the log shows it as its word, appended to the item's line.
enum class Outcome { Ok, Error, Skip, Absent, Kept };

// The word of an outcome, written here once: "Ok", "Error", "Skip", "Absent", "Kept".
inline const char* OutcomeWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::Ok: return "Ok";
    case Outcome::Error: return "Error";
    case Outcome::Skip: return "Skip";
    case Outcome::Absent: return "Absent";
    case Outcome::Kept: return "Kept";
  }
  return "Error";
}

// What a run tells its client, in order.
class RunSink {
 public:
  virtual ~RunSink() = default;
  // A new log line: an item's action ("copying file a.txt .. "), or a line of its own ("Done").
  virtual void ItemBegins(const std::string& line) = 0;
  // The outcome of the item begun last.
  virtual void ItemOutcome(Outcome outcome) = 0;
  // The number of file items the manifest announces (never negative), then each one handled.
  virtual void ProgressMax(int max) = 0;
  virtual void Progress(int position) = 0;
  // Called between items and during long copies, often: a window repaints here (at its own pace).
  virtual void LetMessagesThrough() = 0;
};

// Hands everything a run reports to two sinks in turn: the window and the log file.
class SinkPair : public RunSink {
 public:
  SinkPair(RunSink& first, RunSink& second) : first_(first), second_(second) {}
  void ItemBegins(const std::string& line) override {
    first_.ItemBegins(line);
    second_.ItemBegins(line);
  }
  void ItemOutcome(Outcome outcome) override {
    first_.ItemOutcome(outcome);
    second_.ItemOutcome(outcome);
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
