// How often changes held back for the screen reach it: at display rate, and less often when showing them
// proves costly.
#pragma once

#include <windows.h>

namespace tk {

// Under Wine every change that reaches the screen costs more than copying a small file (a scroll bar
// redraw alone costs milliseconds), so a burst of changes should reach the window as one. Held-back
// changes are shown at least minInterval apart, and further apart when showing them proves costly (they
// take at most a small share of the time), but never more than maxInterval apart.
class DisplayRate {
 public:
  DisplayRate(DWORD minIntervalMs, DWORD maxIntervalMs) : minInterval_(minIntervalMs), maxInterval_(maxIntervalMs) {}

  // How long a change made now waits before it is shown, in milliseconds (at least USER_TIMER_MINIMUM).
  // The first change after a quiet time waits the shortest interval too, for the changes that follow it:
  // a burst starting now reaches the screen as one.
  DWORD Delay() const;
  // The held-back changes were shown now, which took this long (seconds).
  void Shown(double seconds);
  // What showing them cost afterwards (their paint) counts too.
  void AddCost(double seconds) { cost_ += seconds; }

 private:
  DWORD Interval() const;

  DWORD minInterval_;
  DWORD maxInterval_;
  DWORD lastShown_ = 0;  // tick count
  double cost_ = 0;      // seconds the last showing took, with its paint
};

// A steady clock in seconds, for measuring what showing costs.
double SecondsNow();

}  // namespace tk
