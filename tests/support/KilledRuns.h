// Runs of setup.exe killed at a moment of their choosing: the span of a run in which it changes its
// destination, and a start ended (TerminateProcess) that long after it began, as a deployment tool's
// time-out or a crash would end it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// One start of a program: `"program" arguments` in folder.
struct Start {
  std::string program;
  std::string arguments;
  std::string folder;
};

// When a run changes its destination, in seconds after its start: from the moment the first change shows
// (the names in one of the watched folders change) to its end. Before that the process starts, reads its
// manifest and plans, and nothing of the destination would be touched.
struct Span {
  double firstChange = 0;
  double end = 0;
};

// The median of `runs` whole runs of start, each after prepare() (which lays out the destination as the
// run finds it, and returns false when it cannot); each must end by itself with exit code 0 and change
// a watched folder. Nothing, with the reason in *error, otherwise.
std::optional<Span> MeasureSpan(const Start& start, const std::vector<std::string>& watched,
                                const std::function<bool()>& prepare, int runs, std::string* error);

// What became of a start killed at a moment.
struct Killed {
  bool started = false;  // false: the program did not start (*error says why)
  bool running = false;  // it was still running at the moment, and was killed then
};

// Starts it and kills it `at` seconds after it began (it may have ended by itself before); returns once it
// is gone.
Killed KillAt(const Start& start, double at, std::string* error);

}  // namespace e2e
