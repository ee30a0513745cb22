// Test support for the run's layer: a sink that records what a run reports, and messages that are recorded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Destination.h"
#include "run/Messages.h"
#include "run/RunSink.h"
#include "utils/Files.h"

namespace testsupport {

// A destination as a start makes it from a typed path (the system's full form, no manifest's limit), for
// the tests that hand one to a run; throws when the path is refused.
inline core::Destination CheckedDestination(const std::string& typed, core::RunMode mode = core::RunMode::Install) {
  const core::DestinationCheck check = core::CheckDestination(typed, core::kMaxFilePath, mode, utils::FullPathName);
  if (!check.Ok()) throw std::runtime_error("the destination " + typed + " is refused");
  return check.Value();
}

// Records the log lines (made by the product's own LineSink, as the window and the log file make them), the
// bar and the looks at messages of a run; onLook lets a test act in the middle of one.
class RecordingSink : public run::LineSink {
 public:
  std::vector<std::string> log;
  int progressMax = -1;
  std::vector<int> positions;
  int looks = 0;
  std::function<void()> onLook;

  void LineBegins(const std::string& line) override { log.push_back(line); }
  void LineGoesOn(const std::string& text) override {
    ASSERT_FALSE(log.empty()) << "text for a line before any line";
    log.back() += text;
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
