// Runs of setup.exe killed at a moment: the span in which a run changes its destination, and the kill.
#include "tests/support/KilledRuns.h"

#include <windows.h>

#include <algorithm>

#include "tests/support/Driver.h"

namespace e2e {

std::optional<Span> MeasureSpan(const Start& start, const std::vector<std::string>& watched,
                                const std::function<bool()>& prepare, int runs, std::string* error) {
  std::vector<double> firsts, ends;
  for (int run = 0; run < runs; ++run) {
    if (!prepare()) {
      *error = "the destination could not be laid out";
      return std::nullopt;
    }
    const auto names = [&] {
      std::vector<std::vector<std::string>> all;
      for (const std::string& folder : watched) all.push_back(ListFolder(folder));
      return all;
    };
    const auto unchanged = names();
    SetupProcess process;
    double changed = 0;
    const double begun = Seconds();
    if (!process.Start(start.program, start.arguments, start.folder)) {
      *error = process.Error();
      return std::nullopt;
    }
    // Looked at as often as it can be until the first change; then only for the end, now and then, so that
    // the looking costs the run nothing.
    while (process.IsRunning() && Seconds() - begun < kRunMs / 1000.0) {
      if (changed == 0 && names() == unchanged) continue;
      if (changed == 0) changed = Seconds() - begun;
      ::Sleep(1);
    }
    const double ended = Seconds() - begun;
    DWORD code = ~0u;
    if (!process.WaitForExit(0, &code) || code != 0) {
      *error = "a whole run did not end well: " + process.Describe();
      return std::nullopt;
    }
    if (changed == 0) {
      *error = "the run's first change was not seen";
      return std::nullopt;
    }
    firsts.push_back(changed);
    ends.push_back(ended);
  }
  std::sort(firsts.begin(), firsts.end());
  std::sort(ends.begin(), ends.end());
  Span span;
  span.firstChange = firsts[firsts.size() / 2];
  span.end = ends[ends.size() / 2];
  return span;
}

Killed KillAt(const Start& start, double at, std::string* error) {
  Killed killed;
  SetupProcess process;
  const double begun = Seconds();
  if (!process.Start(start.program, start.arguments, start.folder)) {
    *error = process.Error();
    return killed;
  }
  killed.started = true;
  // Waited for without sleeping: a sleep would end a millisecond or more late.
  while (Seconds() - begun < at) ::Sleep(0);
  killed.running = process.IsRunning();
  process.Terminate();
  return killed;
}

}  // namespace e2e
