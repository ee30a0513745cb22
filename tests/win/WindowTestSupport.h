// Test support for windows of this process: running their message loop until something is seen.
#pragma once

#include <windows.h>

#include <functional>

#include "toolkit/Application.h"

namespace testsupport {

// Runs the message loop, as the main loop would, until done() or timeoutMs ran out; true when done.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    tk::Application().ProcessMessages();
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(5);
  }
}

}  // namespace testsupport
