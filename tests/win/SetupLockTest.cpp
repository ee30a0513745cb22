// One setup at a time: the mark is taken, refused to a second taker and given back.
#include "run/SetupLock.h"

#include <gtest/gtest.h>

using run::SetupLock;

namespace {

TEST(SetupLock, OneHolderAtATime) {
  {
    const SetupLock first;
    ASSERT_TRUE(first.Held());
    const SetupLock second;
    EXPECT_FALSE(second.Held()) << "two setups at once";
    {
      const SetupLock third;
      EXPECT_FALSE(third.Held());
    }
    EXPECT_FALSE(SetupLock().Held()) << "a refused taker gave the first one's mark away";
  }
  EXPECT_TRUE(SetupLock().Held()) << "the mark outlived its holder";
}

}  // namespace
