// Which way the installed program is started, for every kind of token with and without a shell desktop.
#include "core/ProgramStart.h"

#include <gtest/gtest.h>

namespace {

using core::Elevation;
using core::StartRoute;

const char* Name(Elevation e) {
  switch (e) {
    case Elevation::Unknown: return "unknown";
    case Elevation::Default: return "default";
    case Elevation::Full: return "full";
    case Elevation::Limited: return "limited";
  }
  return "?";
}

TEST(ProgramStart, OnlyAnElevatedInstallerWithAShellDesktopStartsThroughTheShell) {
  const struct { Elevation elevation; bool shell; StartRoute route; } cases[] = {
      {Elevation::Full, true, StartRoute::DesktopShell},
      {Elevation::Full, false, StartRoute::Direct},      // no shell to hand it to (a server core, Wine)
      {Elevation::Limited, true, StartRoute::Direct},    // already the user's normal rights
      {Elevation::Default, true, StartRoute::Direct},    // no UAC, a standard user, the system account
      {Elevation::Unknown, true, StartRoute::Direct},    // the token cannot be read: start as ever
      {Elevation::Limited, false, StartRoute::Direct},
      {Elevation::Default, false, StartRoute::Direct},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::ChooseStartRoute(c.elevation, c.shell), c.route)
        << "token " << Name(c.elevation) << ", " << (c.shell ? "with" : "without") << " a shell desktop";
  }
}

}  // namespace
