// What batching a run's screen updates must not change: the bar holds changes back, yet every reader sees
// the current state and the held-back state reaches the control by itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/Driver.h"
#include "tests/win/WindowTestSupport.h"
#include "toolkit/Application.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace {

class TestForm : public tk::Form {
 public:
  TestForm() {
    CreateArgs args;
    args.text = "display rate test";
    args.bounds = tk::Bounds{0, 0, 640, 240};
    Create(args);
    Show();
  }
};

// The control's own answer to a message, past the subclass that applies held-back changes: what the
// control holds without being asked to catch up.
LRESULT AskPastSubclass(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto classProc = reinterpret_cast<WNDPROC>(GetClassLongPtrA(control, GCLP_WNDPROC));
  return CallWindowProcA(classProc, control, msg, wParam, lParam);
}

class DisplayRateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tk::Application().Initialize(); }

  void SetUp() override {
    tk::ProgressBar::CreateArgs barArgs;
    barArgs.parent = &form;
    barArgs.bounds = tk::Bounds{0, 110, 300, 9};
    bar.Create(barArgs);
    tk::Application().ProcessMessages();
  }

  TestForm form;
  tk::ProgressBar bar;
};

TEST_F(DisplayRateTest, TheBarShowsTheLatestPositionUnderTheRangeItWasSetIn) {
  const struct {
    int max;
    std::vector<int> positions;
    int shown;  // what the control reports afterwards
  } cases[] = {
      {10, {3, 7}, 7},
      {3, {1, 2, 3, 4, 5}, 3},  // past the maximum: the control keeps it at the maximum
      {2000000, {1, 1999999}, 1999999},
      {100, {}, 0},  // a new range alone
  };
  for (const auto& c : cases) {
    bar.SetPosition(0);
    bar.SetMax(c.max);
    for (int p : c.positions) bar.SetPosition(p);
    EXPECT_EQ(bar.Position(), c.shown) << "max " << c.max;
    EXPECT_EQ(bar.Max(), c.max);
  }
  // A position held back while the range changes is applied under the old range first, as it would have
  // been without holding back: 15 is cut to the old maximum of 10, and stays there in the wider range.
  bar.SetMax(10);
  bar.SetPosition(15);
  bar.SetMax(20);
  EXPECT_EQ(bar.Position(), 10);

  bar.SetMax(50);
  UpdateWindow(bar.Handle());  // the new range's paint is done: nothing else will visit the bar
  bar.SetPosition(42);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return AskPastSubclass(bar.Handle(), PBM_GETPOS, 0, 0) == 42; }))
      << "the control holds " << AskPastSubclass(bar.Handle(), PBM_GETPOS, 0, 0);
}

}  // namespace
