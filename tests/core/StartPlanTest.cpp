// The plan a start follows: which start, which mode, whether anybody is there to close a box.
#include "core/StartPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::RunMode;
using core::StartKind;

// Turns argument lists into start plans and checks the kind of start, the mode, the quiet flag and
// the window flag together. A second test checks what else the plan carries: the fault text, the
// keep-open flag and the tasks. Name puts the kind into words, so that tables and failure messages
// are readable.
const char* Name(StartKind kind) {
  switch (kind) {
    case StartKind::HelpBox: return "help box";
    case StartKind::Window: return "window";
    case StartKind::CommandLine: return "command line";
  }
  // Reached only by a value without a case above; "?" matches no row, so a new kind fails until it
  // is named.
  return "?";
}

TEST(StartPlan, TheSwitchesChooseTheStartAndItsMode) {
  const struct {
    std::vector<std::string> args;
    const char* kind;
    RunMode mode;
    // Independent of the kind of start: /UNINSTALL alone runs from the command line yet is not
    // quiet, and /SILENT is quiet yet shows the window.
    bool quiet;
    bool window;  // the run shows in the main window
  } cases[] = {
      {{}, "window", RunMode::Install, false, true},
      {{"/t"}, "window", RunMode::Install, false, true},
      {{"/UPDATE"}, "window", RunMode::Install, false, true},  // a person picks the mode by button
      {{"/DIR=C:\\x", "/LOG=C:\\l.txt"}, "window", RunMode::Install, false, true},
      {{"/SILENT"}, "command line", RunMode::Install, true, true},
      {{"/VERYSILENT", "/UPDATE"}, "command line", RunMode::Update, true, false},
      {{"/SILENT", "/VERYSILENT"}, "command line", RunMode::Install, true, false},
      {{"/UNINSTALL"}, "command line", RunMode::Uninstall, false, true},  // asks its question first
      {{"/UNINSTALL", "/VERYSILENT"}, "command line", RunMode::Uninstall, true, false},
      {{"/?"}, "help box", RunMode::Install, false, true},
      {{"/HELP", "/UNINSTALL"}, "help box", RunMode::Uninstall, false, true},
      {{"/HELP", "/SILENT"}, "command line", RunMode::Install, true, true},  // the help goes to the log
      {{"/VERYSILENT=1"}, "command line", RunMode::Install, true, false},   // a bad switch still counts
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    const core::StartPlan plan = core::PlanStart(c.args);
    // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(Name(plan.kind), c.kind) << shown;
    // The mode is not checked for a help box, so the mode column in those rows has no effect.
    if (plan.kind != StartKind::HelpBox) {
      EXPECT_EQ(static_cast<int>(plan.mode), static_cast<int>(c.mode)) << shown;
    }
    EXPECT_EQ(plan.quiet, c.quiet) << shown;
    EXPECT_EQ(plan.ShowsWindow(), c.window) << shown;
  }
}

TEST(StartPlan, FaultsAndTheTestSwitchTravelWithThePlan) {
  // A fault does not prevent a plan; its text is handed on for the caller to act on.
  EXPECT_EQ(core::PlanStart({"/SILENT", "/BOGUS"}).commandLineError, "Unknown switch: /BOGUS");
  EXPECT_TRUE(core::PlanStart({"/t"}).keepOpen);
  EXPECT_FALSE(core::PlanStart({"/t", "/SILENT"}).keepOpen) << "\"/t\" counts only alone";
  const core::StartPlan plan = core::PlanStart({"/VERYSILENT", "/UPDATE"});
  // One plan answers for either mode, whichever it was made for: the /UPDATE given here does not
  // change the install defaults.
  EXPECT_EQ(plan.TasksFor(RunMode::Update), 0u);
  EXPECT_EQ(plan.TasksFor(RunMode::Install), unsigned{core::kTaskDesktopIcon | core::kTaskProgramGroup});
}

}  // namespace
