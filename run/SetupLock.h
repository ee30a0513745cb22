// One Tarnwick setup at a time on a machine: a mark held while a run (or an unattended start) lasts, which
// no user without administrator rights can hold against an elevated run.
#pragma once

#include "platform/Handles.h"

namespace run {

// What the mark depends on in the start's token: whether the Administrators group is enabled in it (the
// system account, an elevated administrator) or not (a user, an administrator without elevation).
enum class LockRights { User, Administrators };
LockRights CurrentLockRights();

// Whether the system can make the administrators' mark (a private namespace: Wine cannot).
bool AdministratorsMarkAvailable();

// What one try at a mark found.
enum class MarkAttempt {
  Taken,        // this start holds it now
  Held,         // it is there: another setup holds it (or, for the users' mark, anyone who took its name)
  Refused,      // it cannot be made: its name is another kind of object's, or the system refused
  Unavailable,  // not tried (a user's start), or the system cannot make it
};

enum class LockState {
  Held,        // this start holds the mark: it may run
  OtherSetup,  // another setup holds it: touch nothing (1618)
  Unusable,    // no mark could be taken, so a second setup would not be kept out: touch nothing (1603)
};

// The one rule. An elevated start holds the administrators' mark, which only members of the Administrators
// group can make or open: nobody else can block it or let a second one in. It also takes the users' mark
// when it can, so that a user's start sees it run; whoever holds that name cannot stop it. A user's start
// (or an elevated one where the administrators' mark cannot be made at all) goes by the users' mark alone:
// a mark anyone can make, so anyone can hold a user's start back, but a name of another kind never lets it
// run unmarked.
LockState DecideLock(LockRights rights, MarkAttempt administratorsMark, MarkAttempt usersMark);

// Takes the mark on construction for the given rights; State() says what it found. Released on destruction.
class SetupLock {
 public:
  SetupLock() : SetupLock(CurrentLockRights()) {}
  explicit SetupLock(LockRights rights);
  SetupLock(const SetupLock&) = delete;
  SetupLock& operator=(const SetupLock&) = delete;

  LockState State() const { return state_; }
  // False when this start must touch nothing: another setup holds the mark, or none could be taken.
  bool Held() const { return state_ == LockState::Held; }

 private:
  platform::PrivateNamespace namespace_;
  platform::KernelHandle administratorsMutex_;
  platform::KernelHandle usersMutex_;
  LockState state_ = LockState::Unusable;
};

}  // namespace run
