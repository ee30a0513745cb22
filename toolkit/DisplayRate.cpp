// How often changes held back for the screen reach it: at display rate, and less often when showing them
// proves costly.
#include "toolkit/DisplayRate.h"

namespace tk {

namespace {

// Showing held-back changes may take this share of the time at most (1/40: 2.5 %).
constexpr double kCostShare = 40;

}  // namespace

double SecondsNow() {
  LARGE_INTEGER frequency, counter;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

DWORD DisplayRate::Interval() const {
  const double byCost = cost_ * 1000.0 * kCostShare;
  if (byCost <= minInterval_) return minInterval_;
  return byCost >= maxInterval_ ? maxInterval_ : static_cast<DWORD>(byCost);
}

DWORD DisplayRate::Delay() const {
  const DWORD elapsed = ::GetTickCount() - lastShown_;
  const DWORD interval = Interval();
  const DWORD delay = elapsed >= interval ? minInterval_ : interval - elapsed;
  return delay < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : delay;
}

void DisplayRate::Shown(double seconds) {
  cost_ = seconds;
  lastShown_ = ::GetTickCount();
}

}  // namespace tk
