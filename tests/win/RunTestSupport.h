// Test support for the run's layer: a sink that records what a run reports, and messages that are recorded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run/Messages.h"
#include "run/RunSink.h"

namespace testsupport {

// Records the log lines, the bar and the looks at messages of a run; onLook lets a test act in the middle of one.
class RecordingSink : public run::RunSink {
 public:
  std::vector<std::string> log;
  int progressMax = -1;
  std::vector<int> positions;
  int looks = 0;
  std::function<void()> onLook;

  void ItemBegins(const std::string& line) override { log.push_back(line); }
  void ItemOutcome(run::Outcome outcome) override {
    ASSERT_FALSE(log.empty()) << "an outcome before any line";
    log.back() += run::OutcomeWord(outcome);
  }
  void ProgressMax(int max) override { progressMax = max; }
  void Progress(int position) override { positions.push_back(position); }
  void LetMessagesThrough() override {
    ++looks;
    if (onLook) onLook();
  }
};

// Keeps every message instead of showing a box; questions get the answer set beforehand.
class RecordingMessages : public run::Messages {
 public:
  std::vector<std::string> shown;
  bool answer = true;

  void Show(const std::string& text) override { shown.push_back(text); }
  bool Ask(const std::string& question) override {
    shown.push_back(question);
    return answer;
  }
};

// The lines one a line, for comparisons whose failure shows the whole log.
inline std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

}  // namespace testsupport
