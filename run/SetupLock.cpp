// One Tarnwick setup at a time on a machine: a named mutex held while a run (or an unattended start) lasts.
#include "run/SetupLock.h"

namespace run {

namespace {

// In the global namespace, so that a deployment tool's start in the system account's session and a
// user's start at the desktop see each other.
const char kMutexName[] = "Global\\Velmor.Tarnwick.Setup";

}  // namespace

SetupLock::SetupLock() {
  // The mutex exists exactly while some setup has it open, so its existence is the mark; nobody needs to
  // own it, and a setup that dies lets go of it with its handles.
  mutex_.Reset(::CreateMutexA(nullptr, FALSE, kMutexName));
  const DWORD error = ::GetLastError();
  if (mutex_ && error != ERROR_ALREADY_EXISTS) {
    held_ = true;
    return;
  }
  mutex_.Reset();
  // Made by a setup in another account (the system's), it may deny us access: it exists all the same.
  // Any other failure says nothing about other setups; a missing mark must not stop an installation.
  held_ = !(error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED);
}

}  // namespace run
