// One Tarnwick setup at a time on a machine: a named mutex held while a run (or an unattended start) lasts.
#pragma once

#include "platform/Handles.h"

namespace run {

// Takes the machine-wide mark on construction; Held() says whether it got it. Released on destruction.
class SetupLock {
 public:
  SetupLock();
  SetupLock(const SetupLock&) = delete;
  SetupLock& operator=(const SetupLock&) = delete;

  // False when another setup holds the mark: this one must touch nothing.
  bool Held() const { return held_; }

 private:
  platform::KernelHandle mutex_;
  bool held_ = false;
};

}  // namespace run
