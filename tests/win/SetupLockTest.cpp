// One setup at a time: the rule over what each mark found, for either token; the mark taken, refused to a
// second taker and given back; a name that someone else took first.
#include "run/SetupLock.h"

#include <gtest/gtest.h>

#include <string>

using run::DecideLock;
using run::LockRights;
using run::LockState;
using run::MarkAttempt;
using run::SetupLock;

namespace {

const char kUsersMarkName[] = "Global\\Velmor.Tarnwick.Setup";

const char* Name(LockState state) {
  switch (state) {
    case LockState::Held: return "Held";
    case LockState::OtherSetup: return "OtherSetup";
    case LockState::Unusable: return "Unusable";
  }
  return "?";
}

TEST(SetupLock, TheRuleOverWhatEachMarkFound) {
  using M = MarkAttempt;
  const struct {
    const char* name;
    M administrators, users;
    LockState state;
  } elevated[] = {
      {"both taken", M::Taken, M::Taken, LockState::Held},
      // Whoever holds the users' name, or gave it to another kind of object, cannot stop an elevated run.
      {"the users' name held by anyone", M::Taken, M::Held, LockState::Held},
      {"the users' name taken by an event", M::Taken, M::Refused, LockState::Held},
      {"another elevated setup", M::Held, M::Unavailable, LockState::OtherSetup},
      // Where the administrators' mark cannot be made (Wine; a refusal), the users' mark decides.
      {"no namespace, the users' mark taken", M::Unavailable, M::Taken, LockState::Held},
      {"no namespace, the users' mark held", M::Unavailable, M::Held, LockState::OtherSetup},
      {"no namespace, the users' name an event", M::Unavailable, M::Refused, LockState::Unusable},
      {"namespace refused, the users' mark taken", M::Refused, M::Taken, LockState::Held},
      {"namespace refused, the users' name an event", M::Refused, M::Refused, LockState::Unusable},
  };
  for (const auto& c : elevated) {
    EXPECT_STREQ(Name(DecideLock(LockRights::Administrators, c.administrators, c.users)), Name(c.state))
        << "elevated, " << c.name;
  }
  // A user's start goes by the users' mark alone: the administrators' mark is not a user's to hold.
  const struct {
    M users;
    LockState state;
  } user[] = {{M::Taken, LockState::Held},
              {M::Held, LockState::OtherSetup},
              {M::Refused, LockState::Unusable},
              {M::Unavailable, LockState::Unusable}};
  for (const auto& c : user) {
    for (const M administrators : {M::Taken, M::Held, M::Refused, M::Unavailable}) {
      EXPECT_STREQ(Name(DecideLock(LockRights::User, administrators, c.users)), Name(c.state))
          << "user, users' mark " << static_cast<int>(c.users) << ", administrators' "
          << static_cast<int>(administrators);
    }
  }
}

TEST(SetupLock, OneHolderAtATime) {
  const bool isolated = run::AdministratorsMarkAvailable();
  for (const LockRights rights : {LockRights::User, LockRights::Administrators}) {
    SCOPED_TRACE(rights == LockRights::User ? "user" : "elevated");
    {
      const SetupLock first(rights);
      ASSERT_TRUE(first.Held()) << Name(first.State());
      // A start of either kind sees an elevated one, which holds the users' mark too. An elevated start
      // does not wait for a user's, whose mark anyone could fake, where it has a mark of its own.
      for (const LockRights second : {LockRights::User, LockRights::Administrators}) {
        const bool passes = isolated && rights == LockRights::User && second == LockRights::Administrators;
        const SetupLock other(second);
        EXPECT_STREQ(Name(other.State()), passes ? "Held" : "OtherSetup")
            << "second start elevated: " << (second == rights ? "as the first" : "not as the first");
      }
      EXPECT_STREQ(Name(SetupLock(rights).State()), "OtherSetup") << "a refused taker gave the first one's mark away";
    }
    EXPECT_TRUE(SetupLock(rights).Held()) << "the mark outlived its holder";
  }
}

// Another program took the users' mark's name first: a mutex of that name held, or an object of another kind
// that makes the mutex's creation fail. The elevated start's own mark is out of their reach where the system
// can make it; Wine cannot, and there the users' mark decides for it too.
TEST(SetupLock, ANameTakenFirstNeverLetsASecondSetupIn) {
  const bool isolated = run::AdministratorsMarkAvailable();
  const struct {
    const char* name;
    HANDLE (*take)();
    LockState user;  // what a user's start finds
  } squats[] = {
      {"a mutex", [] { return CreateMutexA(nullptr, TRUE, kUsersMarkName); }, LockState::OtherSetup},
      {"an event", [] { return CreateEventA(nullptr, TRUE, FALSE, kUsersMarkName); }, LockState::Unusable},
      {"a semaphore", [] { return CreateSemaphoreA(nullptr, 0, 1, kUsersMarkName); }, LockState::Unusable},
  };
  for (const auto& squat : squats) {
    SCOPED_TRACE(squat.name);
    const platform::KernelHandle taken(squat.take());
    ASSERT_TRUE(taken.Valid()) << GetLastError();
    EXPECT_STREQ(Name(SetupLock(LockRights::User).State()), Name(squat.user));
    EXPECT_STREQ(Name(SetupLock(LockRights::Administrators).State()), Name(isolated ? LockState::Held : squat.user))
        << (isolated ? "an elevated start was stopped by a name anyone can take"
                     : "without private namespaces the users' mark decides");
  }
  EXPECT_TRUE(SetupLock().Held()) << "the squatters' names are gone";
}

}  // namespace
