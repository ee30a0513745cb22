// The log as the program and a person use it: its text read as the edit control's was, new lines shown by
// themselves and followed unless the person scrolled away, lines selected with the keys and the mouse and
// copied as logged, wide lines scrolled sideways, and each line read out to screen readers.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handles.h"
#include "tests/support/Driver.h"
#include "tests/support/Capture.h"
#include "tests/win/WindowTestSupport.h"
#include "toolkit/Application.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/LogView.h"

namespace {

using tk::LogView;

// Drives a LogView on a small form through its own methods and through the window messages that
// keys, mouse, scroll bars and other programs would send. The fixture keeps a vector of the
// expected lines beside the log, and Fill adds to both, so the tests can compare text, selection
// and clipboard with slices of that vector. Line indices count from 0, while the accessibility
// child ids count from 1. Added lines reach the view later than the text, so a test calls Flush,
// or pumps messages, before it reads scroll positions.
class TestForm : public tk::Form {
 public:
  TestForm() {
    CreateArgs args;
    args.text = "log view test";
    args.bounds = tk::Bounds{0, 0, 400, 240};
    Create(args);
  }
};

// Line(250) gives "copying file dir2\file250.dat .. ", an action still waiting for its outcome;
// the number makes each line distinct, so a slice taken one line off does not compare equal.
std::string Line(int i) {
  return "copying file dir" + std::to_string(i / 100) + "\\file" + std::to_string(i) + ".dat .. ";
}

std::string Joined(const std::vector<std::string>& lines, std::size_t first = 0, std::size_t count = SIZE_MAX) {
  std::string text;
  for (std::size_t i = first; i < lines.size() && i - first < count; ++i) text += (i > first ? "\r\n" : "") + lines[i];
  return text;
}

// A key as the log gets it, with Shift and Ctrl held or not: the keyboard state the control reads is set
// for the moment of the message.
void Press(HWND window, WPARAM key, bool shift = false, bool control = false) {
  // SendMessage to a window of the same thread returns only after the message is handled, so the
  // control sees the changed state and the restore at the end cannot come too early.
  BYTE saved[256], state[256];
  GetKeyboardState(saved);
  memcpy(state, saved, sizeof state);
  // The high bit, 0x80, marks a key as down. Writing 0 otherwise matters too: a Shift or Ctrl
  // really held during the run would change what the key does.
  state[VK_SHIFT] = shift ? 0x80 : 0;
  state[VK_CONTROL] = control ? 0x80 : 0;
  SetKeyboardState(state);
  SendMessageA(window, WM_KEYDOWN, key, 0);
  SetKeyboardState(saved);
}

// Mouse messages carry client coordinates, x in the low word and y in the high word.
LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

class LogViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tk::Application().Initialize(); }

  void SetUp() override {
    // As in the main window: a hidden label just before the log names it.
    tk::StaticText::CreateArgs name;
    name.parent = &form;
    name.bounds = tk::Bounds{10, 10, 0, 0};
    name.text = "Setup &log";
    name.visible = false;
    label.Create(name);
    log.Create(Args());
    form.Show();
  }

  // The main window's log: its place and size, navy with aqua text.
  LogView::CreateArgs Args() {
    LogView::CreateArgs args;
    args.parent = &form;
    args.bounds = tk::Bounds{10, 10, 240, 101};
    args.color = core::clNavy;
    args.textColor = core::clAqua;
    return args;
  }

  // Adds lines as a run does: the action, then its outcome.
  void Fill(int count) {
    // The count of expected lines is the number of the next one, so a second Fill carries on where
    // the first stopped. The push comes last because both uses of Line must see the same count. A
    // test that clears the log must clear the vector as well.
    for (int i = 0; i < count; ++i) {
      log.AddLine(Line(static_cast<int>(lines.size())));
      log.AppendToLastLine("Ok");
      lines.push_back(Line(static_cast<int>(lines.size())) + "Ok");
    }
  }
  // The top line when the view shows the end: 100 lines with a page of 6 give 94. With fewer lines
  // than a page it is 0, where the unsigned subtraction would wrap to a huge number.
  std::size_t EndTop() const {
    const auto page = static_cast<std::size_t>(log.PageLines());
    return lines.size() > page ? lines.size() - page : 0;
  }
  SCROLLINFO VerticalBar() const {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(log.Handle(), SB_VERT, &info);
    return info;
  }

  // Members are destroyed in reverse order, so the log and the label go before the form that is
  // their parent.
  TestForm form;
  tk::StaticText label;
  LogView log;
  std::vector<std::string> lines;
};

TEST_F(LogViewTest, ReadsAsTheEditControlDid) {
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(SendMessageA(log.Handle(), WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(log.LastLine(), "");
  log.AddLine("copying file a .. ");
  EXPECT_EQ(log.LastLine(), "copying file a .. ");
  log.AppendToLastLine("Ok");
  EXPECT_EQ(log.LastLine(), "copying file a .. Ok");
  EXPECT_EQ(log.Text(), "copying file a .. Ok");
  // Keeps the expected lines in step with the line added by hand; Fill then starts at Line(1).
  lines.push_back("copying file a .. Ok");

  // Far past the edit control's default limit of 32 K characters, read back the way other programs do.
  Fill(3000);
  log.AddLine("Done");
  lines.push_back("Done");
  const std::string whole = Joined(lines);
  EXPECT_EQ(log.LineCount(), lines.size());
  EXPECT_EQ(static_cast<std::size_t>(SendMessageA(log.Handle(), WM_GETTEXTLENGTH, 0, 0)), whole.size());
  // The buffer is longer than the text and filled with 'x', so the returned count has to come from
  // the text and not from the buffer's size. The resize below drops the NUL and the leftover
  // filler.
  std::string read(whole.size() + 10, 'x');
  const LRESULT got = SendMessageA(log.Handle(), WM_GETTEXT, read.size(), reinterpret_cast<LPARAM>(read.data()));
  ASSERT_EQ(static_cast<std::size_t>(got), whole.size());
  read.resize(whole.size());
  // Compared inside EXPECT_TRUE, so a failure prints the length instead of two texts of over a
  // hundred thousand characters each.
  EXPECT_TRUE(read == whole) << "WM_GETTEXT gives another text (" << read.size() << " characters)";
  char start[10];
  // The size passed with WM_GETTEXT includes the NUL: 10 bytes hold 9 characters, here "copying
  // f".
  EXPECT_EQ(SendMessageA(log.Handle(), WM_GETTEXT, sizeof start, reinterpret_cast<LPARAM>(start)), 9);
  EXPECT_EQ(std::string(start), whole.substr(0, 9)) << "a short buffer gets the start and a NUL";

  // Set as a whole, the text splits at CR LF, as the edit control counts its lines.
  SetWindowTextA(log.Handle(), "first\r\nsecond\r\n");
  // The final CR LF opens a third, empty line, and that is what lets Text() give the trailing
  // break back.
  EXPECT_EQ(log.LineCount(), 3u);
  EXPECT_EQ(log.Text(), "first\r\nsecond\r\n");
  log.Clear();
  EXPECT_EQ(log.Text(), "");
  log.AddLine("first");
  EXPECT_EQ(log.Text(), "first") << "no stray line break after clearing";
}

// Nobody reads the log during a run: new lines must reach the view by themselves, at display rate, and the
// view must show the end.
TEST_F(LogViewTest, NewLinesReachTheViewByThemselves) {
  // Gets any pending paint done first, so that what changes afterwards comes from the added lines.
  UpdateWindow(log.Handle());
  Fill(200);
  // Flush is deliberately absent here, since calling it would hide a view that fails to update by
  // itself. The bar counts from 0, so 200 lines end its range at 199.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return VerticalBar().nMax == 199 && log.TopLine() == EndTop(); }))
      << "the bar's range ends at " << VerticalBar().nMax << ", the view's top line is " << log.TopLine();
  EXPECT_EQ(VerticalBar().nPos, static_cast<int>(EndTop()));
  EXPECT_TRUE(log.FollowsEnd());
}

TEST_F(LogViewTest, FollowsTheEndUntilAPersonScrollsAwayAndAgainOnceTheyAreBack) {
  const HWND w = log.Handle();
  // Each entry pairs a way of leaving the end with a way of returning to it. The lambdas capture
  // by reference and run in the loop below, between the steps that add lines.
  const struct {
    const char* away;
    std::function<void()> scrollAway;
    const char* back;
    std::function<void()> scrollBack;
  } ways[] = {
      {"the wheel turned up", [&] { SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); },
       "the wheel turned down",
       [&] {
         // The view is then 50 new lines and one notch above the end. At two or more lines a
         // notch, 40 turns cover that, and the surplus must leave the view at the end.
         for (int i = 0; i < 40; ++i) SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
       }},
      {"the bar's up arrow", [&] { SendMessageA(w, WM_VSCROLL, SB_LINEUP, 0); }, "the bar to the bottom",
       [&] { SendMessageA(w, WM_VSCROLL, SB_BOTTOM, 0); }},
      {"Page Up", [&] { Press(w, VK_PRIOR); }, "End", [&] { Press(w, VK_END); }},
      {"Home", [&] { Press(w, VK_HOME); }, "Page Down to the end",
       [&] {
         for (int i = 0; i < 60; ++i) Press(w, VK_NEXT);
       }},
      {"a click on a line and Up",
       [&] {
         // One pixel below the top edge lies the first visible row. Up from there takes the caret
         // above the view and forces a scroll; from a lower row the view could stay where it was.
         SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{5, 1}));
         SendMessageA(w, WM_LBUTTONUP, 0, At(POINT{5, 1}));
         Press(w, VK_UP);
       },
       "Ctrl+End", [&] { Press(w, VK_END, false, true); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(std::string(way.away) + ", then " + way.back);
    // Each way starts from an empty log and an empty vector. The log must also be following the
    // end again, which the assertion after the flush confirms before anything scrolls away.
    log.Clear();
    lines.clear();
    Fill(100);
    log.Flush();
    ASSERT_EQ(log.TopLine(), EndTop());
    ASSERT_TRUE(log.FollowsEnd());

    way.scrollAway();
    EXPECT_FALSE(log.FollowsEnd());
    // With a page of 6 the end is at 94 before the next Fill and at 144 after it, so a view that
    // still followed would differ clearly from this remembered line.
    const std::size_t reading = log.TopLine();
    EXPECT_LT(reading, EndTop());
    Fill(50);
    log.Flush();
    EXPECT_EQ(log.TopLine(), reading) << "the view moved under the person reading";
    EXPECT_FALSE(log.FollowsEnd());

    way.scrollBack();
    EXPECT_TRUE(log.FollowsEnd());
    EXPECT_EQ(log.TopLine(), EndTop());
    Fill(10);
    log.Flush();
    EXPECT_EQ(log.TopLine(), EndTop()) << "back at the end, the view follows new lines again";
  }
}

TEST_F(LogViewTest, KeysAndTheMouseSelectLinesAndCopyCopiesThemAsLogged) {
  Fill(20);
  log.Flush();
  // Filling left the view at the end; the clicks below aim at lines near the top.
  log.ScrollTo(0);
  const HWND w = log.Handle();
  // The middle of the line's row in client coordinates. It is worked out at each use, because the
  // rectangle depends on how far the view is scrolled at that moment.
  const auto row = [&](std::size_t line) {
    const RECT r = log.LineRect(line);
    return POINT{10, (r.top + r.bottom) / 2};
  };
  // Shift travels in the message's own key flags here, not in the keyboard state that Press sets.
  // The button flag is missing from the release because the button is up by then.
  const auto click = [&](std::size_t line, WPARAM keys = 0) {
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON | keys, At(row(line)));
    SendMessageA(w, WM_LBUTTONUP, keys, At(row(line)));
  };
  const std::size_t page = static_cast<std::size_t>(log.PageLines());
  const struct {
    const char* what;
    std::function<void()> act;
    std::size_t first, count, caret;
  } steps[] = {
      {"a click on a line", [&] { click(2); }, 2, 1, 2},
      {"Shift+Down twice", [&] { Press(w, VK_DOWN, true), Press(w, VK_DOWN, true); }, 2, 3, 4},
      {"Shift+click above the anchor", [&] { click(0, MK_SHIFT); }, 0, 3, 0},
      {"Down alone", [&] { Press(w, VK_DOWN); }, 1, 1, 1},
      {"a drag over three lines",
       [&] {
         SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(row(1)));
         SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(row(2)));
         SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(row(3)));
         SendMessageA(w, WM_LBUTTONUP, 0, At(row(3)));
       },
       1, 3, 3},
      {"a right click in the selection keeps it", [&] { SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, At(row(2))); }, 1,
       3, 3},
      {"a right click outside selects its line", [&] { SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, At(row(5))); }, 5, 1,
       5},
      {"Ctrl+A", [&] { Press(w, 'A', false, true); }, 0, 20, 19},
      {"Shift+Home from the end", [&] { Press(w, VK_HOME, true); }, 0, 1, 0},
      {"End, then Shift+Page Up", [&] { Press(w, VK_END), Press(w, VK_PRIOR, true); }, 20 - page, page, 20 - page},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    const LogView::Selection selected = log.Selected();
    EXPECT_EQ(selected.first, s.first);
    EXPECT_EQ(selected.count, s.count);
    EXPECT_EQ(log.Caret(), s.caret);
    EXPECT_EQ(log.SelectedText(), Joined(lines, s.first, s.count));
    const RECT caret = log.LineRect(log.Caret());
    // Only whole rows count as in view: the caret's top must lie within PageLines() times the row
    // height.
    EXPECT_TRUE(caret.top >= 0 && caret.top < log.PageLines() * (caret.bottom - caret.top))
        << "the caret is out of view";

    // Overwrites the clipboard before each copy. Otherwise the second check could pass on the text
    // that Ctrl+C had just left there.
    ASSERT_TRUE(e2e::SetClipboardText("before"));
    Press(w, 'C', false, true);
    EXPECT_EQ(e2e::ClipboardText().value_or("<none>"), Joined(lines, s.first, s.count)) << "Ctrl+C";
    ASSERT_TRUE(e2e::SetClipboardText("before"));
    SendMessageA(w, WM_COMMAND, LogView::kCopy, 0);
    EXPECT_EQ(e2e::ClipboardText().value_or("<none>"), Joined(lines, s.first, s.count)) << "the menu's Copy";
  }

  // The menu's Select all, then Copy: the whole log, as WM_GETTEXT gives it.
  SendMessageA(w, WM_COMMAND, LogView::kSelectAll, 0);
  SendMessageA(w, WM_COMMAND, LogView::kCopy, 0);
  EXPECT_EQ(e2e::ClipboardText().value_or("<none>"), log.Text());

  // Nothing selected: copying leaves the clipboard alone.
  log.Select(LogView::kNone, LogView::kNone);
  ASSERT_TRUE(e2e::SetClipboardText("before"));
  Press(w, 'C', false, true);
  EXPECT_EQ(e2e::ClipboardText().value_or("<none>"), "before");
}

TEST_F(LogViewTest, PaintsTheSelectionInTheHighlightColours) {
  Fill(20);
  log.Flush();
  log.Select(4, 3);  // the caret on line 3 brings it to the top of the view
  UpdateWindow(log.Handle());
  ASSERT_EQ(log.TopLine(), 3u);
  const std::vector<std::size_t> visible = {3, 4, 5, 6};
  const testsupport::ClientCapture shown(log.Handle());
  ASSERT_TRUE(shown.Ok());
  for (const std::size_t line : visible) {
    const RECT r = log.LineRect(line);
    const COLORREF want = line == 3 || line == 4 ? GetSysColor(COLOR_HIGHLIGHT) : RGB(0, 0, 128);
    // Sampled at the row's left edge, one pixel below its top, to meet background rather than a
    // letter.
    EXPECT_EQ(shown.Pixel(1, r.top + 1), want) << "left of line " << line;
  }
}

TEST_F(LogViewTest, WideLinesScrollSideways) {
  // Element 0 of rgstate describes the scroll bar as a whole; the others describe its arrows,
  // shafts and thumb.
  const auto horizontalState = [&] {
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    GetScrollBarInfo(log.Handle(), OBJID_HSCROLL, &info);
    return info.rgstate[0];
  };
  log.AddLine("Done");
  log.Flush();
  EXPECT_NE(horizontalState() & STATE_SYSTEM_UNAVAILABLE, 0u) << "a short line leaves nothing to scroll";
  EXPECT_EQ(horizontalState() & STATE_SYSTEM_INVISIBLE, 0u) << "the bar stays in its place";

  log.AddLine("copying file " + std::string(200, 'w') + ".dat .. ");
  log.AppendToLastLine("Ok");
  log.Flush();
  EXPECT_EQ(horizontalState() & STATE_SYSTEM_UNAVAILABLE, 0u) << "a wide line is there to scroll to";
  Press(log.Handle(), VK_RIGHT);
  EXPECT_GT(log.HorizontalOffset(), 0);
  SendMessageA(log.Handle(), WM_HSCROLL, SB_RIGHT, 0);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(log.Handle(), SB_HORZ, &info);
  // The furthest position a bar allows with a page set: a range of 0 to 999 and a page of 240 give
  // 760, where the last 240 units are in view.
  EXPECT_EQ(log.HorizontalOffset(), info.nMax - static_cast<int>(info.nPage) + 1)
      << "scrolled to the end of the widest line";
  EXPECT_EQ(info.nPos, log.HorizontalOffset());
  SendMessageA(log.Handle(), WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(log.HorizontalOffset(), 0);
}

// Keys stay with the log: arrows scroll it rather than move the focus, letters are no button's mnemonic.
TEST_F(LogViewTest, TheDialogKeyboardLeavesArrowsAndLettersToTheLog) {
  const LRESULT code = SendMessageA(log.Handle(), WM_GETDLGCODE, 0, 0);
  EXPECT_NE(code & DLGC_WANTARROWS, 0);
  EXPECT_NE(code & DLGC_WANTCHARS, 0);
  // Tab must still be able to reach the log by way of this style.
  EXPECT_NE(GetWindowLongPtrA(log.Handle(), GWL_STYLE) & WS_TABSTOP, 0);
}

// What a screen reader asks through the accessibility layer, in this process as it would from its own.
TEST_F(LogViewTest, ScreenReadersGetAListOfTheLines) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    Fill(30);
    log.Flush();
    platform::ComPtr<IAccessible> list;
    ASSERT_EQ(AccessibleObjectFromWindow(log.Handle(), OBJID_CLIENT, __uuidof(IAccessible), list.ReceiveVoid()), S_OK);
    // Id 0, CHILDID_SELF, is the list itself and a line's id is its index plus 1.
    const auto child = [](long id) {
      VARIANT v;
      VariantInit(&v);
      v.vt = VT_I4;
      v.lVal = id;
      return v;
    };
    // The BStr takes over the returned string and frees it on return, so raw stays valid through
    // the conversion. Lengths are passed explicitly, so no NUL ends up in the result.
    const auto name = [&](long id) {
      platform::BStr text;
      BSTR raw = nullptr;
      if (FAILED(list->get_accName(child(id), &raw)) || !raw) return std::string("<none>");
      text.Reset(raw);
      std::string narrow(SysStringLen(raw), '\0');
      WideCharToMultiByte(CP_ACP, 0, raw, static_cast<int>(SysStringLen(raw)), narrow.data(),
                          static_cast<int>(narrow.size()), nullptr, nullptr);
      return narrow;
    };
    // Role and state getters share one signature, so a member pointer lets one helper ask for
    // either. A failed call or another variant type gives -1, which equals neither expected role.
    const auto number = [&](decltype(&IAccessible::get_accRole) get, long id) {
      VARIANT v;
      VariantInit(&v);
      return SUCCEEDED((list.Get()->*get)(child(id), &v)) && v.vt == VT_I4 ? v.lVal : -1L;
    };

    EXPECT_EQ(name(CHILDID_SELF), "Setup log") << "named after the label before it, without its '&'";
    EXPECT_EQ(number(&IAccessible::get_accRole, CHILDID_SELF), ROLE_SYSTEM_LIST);
    long count = 0;
    EXPECT_EQ(list->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 30);
    for (const long id : {1L, 2L, 30L}) {
      EXPECT_EQ(name(id), lines[static_cast<std::size_t>(id - 1)]) << "line " << id;
      EXPECT_EQ(number(&IAccessible::get_accRole, id), ROLE_SYSTEM_LISTITEM) << "line " << id;
    }
    BSTR past = nullptr;
    EXPECT_EQ(list->get_accName(child(31), &past), E_INVALIDARG) << "past the last line";

    // Selection and focus, as the person made them.
    SetFocus(log.Handle());
    log.Select(27, 28);
    EXPECT_NE(number(&IAccessible::get_accState, 28) & STATE_SYSTEM_SELECTED, 0);
    EXPECT_NE(number(&IAccessible::get_accState, 29) & STATE_SYSTEM_FOCUSED, 0);
    EXPECT_EQ(number(&IAccessible::get_accState, 27) & STATE_SYSTEM_SELECTED, 0);
    EXPECT_NE(number(&IAccessible::get_accState, 1) & STATE_SYSTEM_OFFSCREEN, 0) << "scrolled out of view";
    VARIANT focus;
    VariantInit(&focus);
    EXPECT_EQ(list->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 29);
    VARIANT selection;
    VariantInit(&selection);
    ASSERT_EQ(list->get_accSelection(&selection), S_OK);
    ASSERT_EQ(selection.vt, VT_UNKNOWN) << "two lines come as a list";
    platform::ComPtr<IEnumVARIANT> selected;
    ASSERT_EQ(selection.punkVal->QueryInterface(__uuidof(IEnumVARIANT), selected.ReceiveVoid()), S_OK);
    // The variant holds its own reference, which is released by hand here; the enumerator keeps
    // the one that QueryInterface added.
    selection.punkVal->Release();
    VARIANT items[3];
    ULONG fetched = 0;
    // Three are asked for and two are there, so the call reports S_FALSE and fetched tells how
    // many entries are filled.
    EXPECT_EQ(selected->Next(3, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(items[0].lVal, 28);
    EXPECT_EQ(items[1].lVal, 29);

    // Where a line is, and which line is at a point, on the screen.
    log.ScrollTo(0);
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(list->accLocation(&left, &top, &width, &height, child(3)), S_OK);
    RECT expected = log.LineRect(2);
    // accLocation answers in screen coordinates and LineRect in client ones. A null target window
    // means the screen, and the rectangle is converted as two points.
    MapWindowPoints(log.Handle(), nullptr, reinterpret_cast<POINT*>(&expected), 2);
    EXPECT_EQ(left, expected.left);
    EXPECT_EQ(top, expected.top);
    EXPECT_EQ(height, expected.bottom - expected.top);
    VARIANT hit;
    VariantInit(&hit);
    EXPECT_EQ(list->accHitTest(left + 5, top + height / 2, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 3);

    // Moving through the lines, and choosing one.
    VARIANT next;
    VariantInit(&next);
    EXPECT_EQ(list->accNavigate(NAVDIR_NEXT, child(3), &next), S_OK);
    EXPECT_EQ(next.lVal, 4);
    EXPECT_EQ(list->accNavigate(NAVDIR_FIRSTCHILD, child(CHILDID_SELF), &next), S_OK);
    EXPECT_EQ(next.lVal, 1);
    EXPECT_EQ(list->accNavigate(NAVDIR_NEXT, child(30), &next), S_FALSE) << "nothing after the last line";
    EXPECT_EQ(list->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, child(10)), S_OK);
    EXPECT_EQ(log.Selected().first, 9u);
    EXPECT_EQ(log.Selected().count, 1u);
    EXPECT_EQ(list->accSelect(SELFLAG_EXTENDSELECTION, child(12)), S_OK);
    EXPECT_EQ(log.Selected().first, 9u);
    EXPECT_EQ(log.Selected().count, 3u);

    // A reader that holds on to the list after the log has gone gets an error, not a crash.
    platform::ComPtr<IAccessible> orphan;
    {
      // Destroyed at the end of this inner block, while orphan, declared outside it, still holds a
      // reference to the accessible object. The object therefore outlives its window and has to
      // notice that by itself.
      LogView gone;
      gone.Create(Args());
      ASSERT_EQ(AccessibleObjectFromWindow(gone.Handle(), OBJID_CLIENT, __uuidof(IAccessible), orphan.ReceiveVoid()),
                S_OK);
    }
    EXPECT_EQ(orphan->get_accChildCount(&count), RPC_E_DISCONNECTED);
  }
  // Comes after the block above has closed, because the interface pointers in it must be released
  // while COM is still initialized.
  CoUninitialize();
}

}  // namespace
