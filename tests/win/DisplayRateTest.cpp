// What batching a run's screen updates must not change: the log memo and the bar hold changes back, yet
// every reader sees the current state and the held-back state reaches the controls by itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/Driver.h"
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

std::string EditTextPastSubclass(HWND edit) {
  const auto length = static_cast<std::size_t>(AskPastSubclass(edit, WM_GETTEXTLENGTH, 0, 0));
  std::string text(length + 1, '\0');
  const auto got = static_cast<std::size_t>(
      AskPastSubclass(edit, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data())));
  text.resize(got);
  return text;
}

// Runs the message loop, as the main loop would, until done() or timeoutMs ran out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    tk::Application().ProcessMessages();
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(5);
  }
}

class DisplayRateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tk::Application().Initialize(); }

  void SetUp() override {
    tk::Memo::CreateArgs args;
    args.parent = &form;
    args.bounds = tk::Bounds{0, 0, 300, 100};
    memo.Create(args);
    tk::ProgressBar::CreateArgs barArgs;
    barArgs.parent = &form;
    barArgs.bounds = tk::Bounds{0, 110, 300, 9};
    bar.Create(barArgs);
    tk::Application().ProcessMessages();
  }

  TestForm form;
  tk::Memo memo;
  tk::ProgressBar bar;
};

TEST_F(DisplayRateTest, EveryReadOfTheLogSeesTheLinesAddedSoFar) {
  // No message is processed in between: whatever the memo holds back must come out on reading.
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    const std::string line = "copying file data\\file" + std::to_string(i) + ".dat .. ";
    memo.AddLine(line);
    expected += (i ? "\r\n" : "") + line;
    if (i % 100 == 0) {
      EXPECT_EQ(memo.LastLine(), line) << "line " << i << ": the last line before its outcome";
    }
    memo.AppendToLastLine("Ok");
    expected += "Ok";
    if (i % 100 == 50) {
      EXPECT_EQ(memo.LastLine(), line + "Ok") << "line " << i << ": the last line with its outcome";
      EXPECT_TRUE(memo.Text() == expected) << "line " << i << ": the log's text differs";
    }
  }
  memo.AddLine("Done");
  expected += "\r\nDone";
  EXPECT_TRUE(memo.Text() == expected) << "the log's text differs at the end (" << memo.Text().size() << " vs "
                                       << expected.size() << " characters)";
  // Another process reads with WM_GETTEXT: the same message, so the same answer.
  std::string viaMessage(expected.size() + 1, '\0');
  SendMessageA(memo.Handle(), WM_GETTEXT, viaMessage.size(), reinterpret_cast<LPARAM>(viaMessage.data()));
  viaMessage.resize(expected.size());
  EXPECT_TRUE(viaMessage == expected) << "WM_GETTEXT does not see the held-back lines";

  memo.AddLine("pending");
  memo.Clear();
  memo.AddLine("first");
  EXPECT_EQ(memo.Text(), "first") << "clearing drops held-back text too";
}

TEST_F(DisplayRateTest, HeldBackLinesReachTheControlWithoutAnyRead) {
  UpdateWindow(memo.Handle());
  memo.AddLine("copying file a .. ");
  memo.AppendToLastLine("Ok");
  memo.AddLine("Done");
  // The last lines of a run come in a burst, and nobody reads the log afterwards: they must still reach
  // the control (and the screen) while the program just runs its message loop.
  EXPECT_TRUE(PumpUntil([&] { return EditTextPastSubclass(memo.Handle()) == "copying file a .. Ok\r\nDone"; }))
      << "the control holds \"" << EditTextPastSubclass(memo.Handle()) << "\"";
}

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
  EXPECT_TRUE(PumpUntil([&] { return AskPastSubclass(bar.Handle(), PBM_GETPOS, 0, 0) == 42; }))
      << "the control holds " << AskPastSubclass(bar.Handle(), PBM_GETPOS, 0, 0);
}

}  // namespace
