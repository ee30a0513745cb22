// The windowing layer's own promises: the 32-bit progress bar, the registry reader, labels, button glyphs,
// room for captions, a control of two windows used through its base, clicks nobody could make.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Module.h"
#include "platform/Registry.h"
#include "resources/resource.h"
#include "tests/support/Driver.h"
#include "tests/support/Capture.h"
#include "tests/win/CaptionTestSupport.h"
#include "toolkit/Application.h"
#include "toolkit/Controls.h"
#include "toolkit/DirectoryEdit.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"

namespace {

// The window is created in the constructor, so a declared TestForm can be named as parent at once.
// The controls in these tests are locals of the test body, so they are destroyed before the
// fixture's form.
class TestForm : public tk::Form {
 public:
  // bounds: the outer size, or with clientSize the client area's.
  explicit TestForm(const tk::Bounds& bounds = tk::Bounds{0, 0, 640, 240}, bool clientSize = false) {
    CreateArgs args;
    args.text = "toolkit test";
    args.bounds = bounds;
    args.clientSize = clientSize;
    Create(args);
    // The painting test compares pixels with 0xFFFFFF, so this white is part of what it checks and
    // not mere decoration.
    SetColor(core::clWhite);
  }
};

// GoogleTest builds a new fixture object for each test, so controls, disabled states and sizes
// left on one test's form do not reach the next.
class ToolkitTest : public ::testing::Test {
 protected:
  // This runs once, before the first fixture object exists, so the application is initialized
  // before any form member is constructed.
  static void SetUpTestSuite() { tk::Application().Initialize(); }
  TestForm form;
};

TEST_F(ToolkitTest, ProgressBarTakesA32BitRange) {
  tk::ProgressBar bar;
  tk::ProgressBar::CreateArgs args;
  args.parent = &form;
  args.bounds = tk::Bounds{0, 120, 200, 9};
  bar.Create(args);
  // The pair 70000 and 65536 needs more than 16 bits: cut to a 16-bit word they would come back as
  // 4464 and 0. The pair 3 and 3 puts the position on the maximum itself, and 0 and 0 is the empty
  // range, set right after the largest one.
  const struct { int max, position; } cases[] = {{100, 0}, {3, 3}, {70000, 65536}, {2000000, 1999999}, {0, 0}};
  for (const auto& c : cases) {
    // The maximum goes first, because a progress bar holds its position within the range in force:
    // 65536 set while the maximum is still 3 would be cut down to 3.
    bar.SetMax(c.max);
    bar.SetPosition(c.position);
    EXPECT_EQ(bar.Max(), c.max);
    EXPECT_EQ(bar.Position(), c.position) << "max " << c.max;
  }
}

// Whoever holds the directory field as a plain window (the run disables "the destination") must reach
// both of its windows: a browse button left enabled would let the user change the destination mid-run.
TEST_F(ToolkitTest, DirectoryFieldActsAsOneControlThroughTheWindowBase) {
  tk::DirectoryEdit field;
  tk::DirectoryEdit::CreateArgs args;
  args.parent = &form;
  args.bounds = tk::Bounds{10, 10, 200, 20};
  args.text = "C:\\Start";
  field.Create(args);
  const HWND edit = field.Handle();
  // Only the text box's handle is asked of the control. The browse button is found as the next
  // sibling in Z order, and the class names checked below make sure that these two windows are the
  // right ones.
  const HWND browse = GetWindow(edit, GW_HWNDNEXT);
  ASSERT_NE(browse, nullptr);
  ASSERT_EQ(e2e::ClassName(edit), "Edit");
  ASSERT_EQ(e2e::ClassName(browse), "Button");

  // From here on the control is used only through the base reference. A call that reached just the
  // window behind Handle() would pass the text box checks and fail those for the button.
  tk::Window& window = field;
  EXPECT_EQ(window.Text(), "C:\\Start");
  window.SetText("D:\\Elsewhere\\");
  EXPECT_EQ(testsupport::WindowText(edit), "D:\\Elsewhere\\") << "the text is the text box's";

  // All four combinations occur. The middle steps change one property at a time, so a setter that
  // disturbed the other property would show; the last step turns both back on together.
  const struct {
    bool enabled, visible;
  } states[] = {{false, true}, {true, true}, {true, false}, {false, false}, {true, true}};
  for (const auto& s : states) {
    window.SetEnabled(s.enabled);
    window.SetVisible(s.visible);
    SCOPED_TRACE(std::string("enabled ") + (s.enabled ? "yes" : "no") + ", visible " + (s.visible ? "yes" : "no"));
    EXPECT_EQ(IsWindowEnabled(edit) != FALSE, s.enabled) << "text box";
    EXPECT_EQ(IsWindowEnabled(browse) != FALSE, s.enabled) << "browse button";
    // The style bit is read because IsWindowVisible also depends on the parents being visible. The
    // bit tells what SetVisible did to this very window.
    EXPECT_EQ((GetWindowLongPtrA(edit, GWL_STYLE) & WS_VISIBLE) != 0, s.visible) << "text box";
    EXPECT_EQ((GetWindowLongPtrA(browse, GWL_STYLE) & WS_VISIBLE) != 0, s.visible) << "browse button";
    EXPECT_EQ(window.Enabled(), s.enabled);
  }
}

// A click that no person could make does nothing, however it arrives: Wine's button runs a BM_CLICK posted to
// it while disabled, any program may post the notification itself, and a modal box disables the form, not
// its buttons.
TEST_F(ToolkitTest, AButtonNobodyCouldClickIgnoresPostedClicks) {
  // The button sits on a panel and the panel on the form, so a click can be blocked at three
  // levels. The cases below disable each of them in turn.
  tk::Panel panel;
  tk::Panel::CreateArgs panelArgs;
  panelArgs.parent = &form;
  panelArgs.bounds = tk::Bounds{0, 0, 300, 100};
  panel.Create(panelArgs);
  tk::Button button;
  tk::Button::CreateArgs args;
  args.parent = &panel;
  args.bounds = tk::Bounds{10, 10, 80, 24};
  args.text = "&Install";
  button.Create(args);
  int clicks = 0;
  button.onClick = [&clicks] { ++clicks; };
  const HWND hwnd = button.Handle();
  // The message is posted, not sent, so it waits in the queue and nothing happens until
  // ProcessMessages runs.
  const auto postClick = [&] { return PostMessageA(hwnd, BM_CLICK, 0, 0) != FALSE; };
  // This is the message a button gives its parent when clicked: control id in the low word,
  // BN_CLICKED in the high word, the button's handle in lParam. It goes to the panel, the button's
  // direct parent, and so passes by the button's own window procedure.
  const auto postNotification = [&] {
    return PostMessageA(panel.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                        reinterpret_cast<LPARAM>(hwnd)) != FALSE;
  };
  // The two enabled cases show that both ways of posting do reach onClick. Without them the zeros
  // below could come from messages that never arrive. Win32 does not mark a child as disabled
  // along with its parent, so with the form disabled the button's own state is not enough to
  // refuse the click.
  const struct {
    const char* name;
    tk::Window* disabled;  // nullptr: everything enabled
    std::function<bool()> post;
    int clicks;
  } cases[] = {
      {"enabled, BM_CLICK", nullptr, postClick, 1},
      {"enabled, BN_CLICKED", nullptr, postNotification, 1},
      {"button disabled, BM_CLICK", &button, postClick, 0},
      {"button disabled, BN_CLICKED", &button, postNotification, 0},
      {"panel disabled", &panel, postClick, 0},
      {"form disabled, as under a modal box", &form, postNotification, 0},
  };
  for (const auto& c : cases) {
    clicks = 0;
    if (c.disabled) c.disabled->SetEnabled(false);
    ASSERT_TRUE(c.post()) << c.name;
    // The queue is emptied while the window is still disabled. Enabling it first would let the
    // waiting click be handled as an ordinary one.
    tk::Application().ProcessMessages();
    EXPECT_EQ(clicks, c.clicks) << c.name;
    if (c.disabled) c.disabled->SetEnabled(true);
  }
}

TEST_F(ToolkitTest, RegistryReaderReadsStringsAndNothingElse) {
  const std::string key = "Software\\Velmor\\TarnwickToolkitTest";
  // A key left by a run that stopped early would make the missing-key check below meaningless, so
  // it is deleted first, and the deletion must succeed even when there is no key.
  ASSERT_TRUE(e2e::DeleteUserKey(key));
  platform::RegistryReader reader;
  EXPECT_FALSE(reader.OpenKeyReadOnly(HKEY_CURRENT_USER, "\\" + key)) << "a missing key opened";
  EXPECT_FALSE(e2e::GetUserString(key, "x").has_value()) << "opening created the key";

  ASSERT_TRUE(e2e::SetUserString(key, "Path", "C:\\Apps\\Tarnwick\\tarnwick.exe"));
  ASSERT_TRUE(e2e::SetUserDword(key, "Number", 7));
  ASSERT_TRUE(reader.OpenKeyReadOnly(HKEY_CURRENT_USER, "\\" + key)) << "a leading backslash starts at the root";
  EXPECT_EQ(reader.ReadString("Path"), "C:\\Apps\\Tarnwick\\tarnwick.exe");
  // An empty string stands for a value of another type, for a missing value and for a closed
  // reader alike, so a caller cannot tell these apart by the result.
  EXPECT_EQ(reader.ReadString("Number"), "") << "a number is not text";
  EXPECT_EQ(reader.ReadString("Missing"), "");
  reader.CloseKey();
  EXPECT_EQ(reader.ReadString("Path"), "") << "a closed reader reads nothing";
  e2e::DeleteUserKey(key);
}

TEST_F(ToolkitTest, RegistryReaderExpandsEnvironmentStringsOnlyWhenAsked) {
  const std::string key = "Software\\Velmor\\TarnwickToolkitTest";
  ASSERT_TRUE(e2e::DeleteUserKey(key));
  const std::string stored = "%SystemDrive%\\Tarnwick Test";
  // The value is written with the API itself because its type must be REG_EXPAND_SZ. The size
  // counts the terminating null: 27 characters make 28 bytes. The call also creates the key, which
  // was deleted just above.
  ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Folder", REG_EXPAND_SZ, stored.c_str(),
                              static_cast<DWORD>(stored.size() + 1)),
            ERROR_SUCCESS);
  ASSERT_TRUE(e2e::SetUserString(key, "Plain", "C:\\Apps"));
  ASSERT_TRUE(e2e::SetUserDword(key, "Number", 7));
  platform::RegistryReader reader;
  ASSERT_TRUE(reader.OpenKeyReadOnly(HKEY_CURRENT_USER, key));
  // Each value is read both ways from one open reader. Only Folder differs between the two
  // columns, and its expanded text expects a system drive of C:. A plain string passes through
  // expansion unchanged, and a number or a missing value stays empty.
  const struct {
    const char* name;
    std::string raw, expanded;
  } cases[] = {
      {"Folder", stored, "C:\\Tarnwick Test"},
      {"Plain", "C:\\Apps", "C:\\Apps"},
      {"Number", "", ""},
      {"Missing", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reader.ReadString(c.name), c.raw) << "value " << c.name << " as stored";
    EXPECT_EQ(reader.ReadExpandedString(c.name), c.expanded) << "value " << c.name << " expanded";
  }
  e2e::DeleteUserKey(key);
}

TEST_F(ToolkitTest, TheTitleIsTheProgramFilesNameWithoutItsExtension) {
  const std::string path = platform::ModuleFileName();
  const std::string name = "\\win_toolkit_tests.exe";
  // Guards the subtraction on the next line: with a path shorter than the name the unsigned
  // difference would wrap and substr would throw. The name begins with a backslash, so a file
  // called my_win_toolkit_tests.exe would not match.
  ASSERT_GT(path.size(), name.size()) << path;
  EXPECT_EQ(path.substr(path.size() - name.size()), name) << path;
  EXPECT_EQ(tk::Application().Title(), "win_toolkit_tests");
}

TEST_F(ToolkitTest, LabelsPaintTheirWholeTextOverTheBackground) {
  tk::Label label;
  tk::Label::CreateArgs args;
  args.parent = &form;
  // Width and height are zero, so the label has to find its own size. The scan below uses the
  // resulting box, and a height still at zero would leave it no rows to look at.
  args.bounds = tk::Bounds{10, 10, 0, 0};
  args.text = "- Ping Monitor: watches your hosts and tells you when one stops answering";
  args.color = core::clBlack;
  label.Create(args);

  // Black, as a new bitmap is: only the form's own paint makes the background white.
  const testsupport::Canvas canvas(640, 240, RGB(0, 0, 0));
  const HDC dc = canvas.Dc();
  // The form is asked to paint its client area into the canvas, so the test does not depend on the
  // window being on screen or uncovered.
  SendMessageA(form.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);

  SIZE extent{};
  // The text is measured in the form's font, since the canvas starts with another one selected and
  // its width would not match. The old font is put back after measuring.
  HGDIOBJ oldFont = SelectObject(dc, form.FontHandle());
  const std::string& text = label.Caption();
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, oldFont);
  // Stays at -1 when nothing is drawn, which fails the last check. Otherwise it ends as the
  // rightmost column holding a pixel that is not white, looked for up to 20 pixels beyond the
  // measured width.
  int rightmost = -1;
  const RECT box = label.BoundsRect();
  for (int x = box.left; x < box.left + extent.cx + 20; ++x)
    for (int y = box.top; y < box.bottom; ++y)
      if (canvas.Pixel(x, y) != 0xFFFFFF) rightmost = x;
  EXPECT_EQ(canvas.Pixel(box.left - 1, box.top), 0xFFFFFFu) << "the background is the form's colour";
  // Three pixels are allowed because the last letter's ink may end before its advance width does.
  // With a left edge of 10 and a width of 400, ink must reach column 407 or beyond.
  EXPECT_GE(rightmost, box.left + extent.cx - 3) << "the end of the text is cut off";
}

// Pixels of a size x size picture drawn by draw onto white.
std::vector<COLORREF> DrawnOnWhite(int size, const std::function<void(HDC)>& draw) {
  // Pixels that the drawing leaves alone read as white, so transparent parts compare equal
  // whichever way the picture was drawn.
  const testsupport::Canvas canvas(size, size, RGB(255, 255, 255));
  draw(canvas.Dc());
  std::vector<COLORREF> pixels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels.push_back(canvas.Pixel(x, y));
  return pixels;
}

// The glyph resource has two frames (normal, disabled); the button wants six states, the disabled one
// fourth, with magenta shown as the button's face.
TEST_F(ToolkitTest, ButtonGlyphsGiveEveryStateItsFrame) {
  tk::Button button;
  tk::Button::CreateArgs args;
  args.parent = &form;
  args.bounds = tk::Bounds{10, 150, 97, 27};
  args.text = "&Install";
  args.glyphResource = IDB_GLYPH_INSTALL;
  button.Create(args);
  BUTTON_IMAGELIST list{};
  ASSERT_TRUE(SendMessageA(button.Handle(), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list)));
  ASSERT_NE(list.himl, nullptr);
  ASSERT_EQ(ImageList_GetImageCount(list.himl), 6);
  int size = 0, height = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list.himl, &size, &height));
  ASSERT_EQ(size, height);

  // LoadImage scales the bitmap to the size asked for, here two squares side by side with the edge
  // of the image list's icons. That makes the frames comparable with the list pixel by pixel.
  const platform::GdiObject<HBITMAP> strip(static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_GLYPH_INSTALL), IMAGE_BITMAP, size * 2, size, 0)));
  ASSERT_NE(strip.Get(), nullptr);
  const auto frame = [&](int index) {
    return DrawnOnWhite(size, [&](HDC dc) {
      const platform::MemoryDC source(CreateCompatibleDC(dc));
      const platform::SelectObjectScope select(source.Get(), strip.Get());
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          // Frame index begins at column index * size: with 16-pixel icons, frame 1 covers columns
          // 16 to 31. Magenta pixels are skipped and so stay white, as transparent ones do in the
          // drawing from the image list.
          const COLORREF c = GetPixel(source.Get(), index * size + x, y) & 0xFFFFFF;
          if (c != RGB(255, 0, 255)) SetPixel(dc, x, y, c);
        }
    });
  };
  const std::vector<COLORREF> normal = frame(0), disabled = frame(1);
  // If both frames looked alike, the loop below could not tell a wrong frame from the right one.
  ASSERT_NE(normal, disabled);
  ASSERT_NE(std::count(normal.begin(), normal.end(), RGB(255, 255, 255)), 0) << "the glyph has no transparent part";

  // Counted from zero, so 3 is the fourth image. States 0 to 2, 4 and 5 must show the normal
  // frame.
  const int kDisabledState = 3;
  for (int state = 0; state < 6; ++state) {
    const auto drawn =
        DrawnOnWhite(size, [&](HDC dc) { ImageList_Draw(list.himl, state, dc, 0, 0, ILD_NORMAL); });
    // The vectors are compared inside EXPECT_TRUE so that a failure names the state and does not
    // print the pixels of both pictures.
    EXPECT_TRUE(drawn == (state == kDisabledState ? disabled : normal)) << "state " << state;
  }
}

// A check box whose caption is far longer than the box it was given, a button close to its right, one
// below it and a label: the box grows until its caption shows whole, the button beside it moves along
// keeping its gap, the form widens to hold it, and what was not in the way stays where it was.
TEST_F(ToolkitTest, ACaptionThatDoesNotFitGrowsMovesItsNeighbourAndWidensTheForm) {
  // The 300 by 120 here is the client area, without frame and title bar, which is what
  // GetClientRect is compared on below.
  TestForm small(tk::Bounds{0, 0, 300, 120}, true);
  tk::CheckBox box;
  tk::CheckBox::CreateArgs boxArgs;
  boxArgs.parent = &small;
  boxArgs.bounds = tk::Bounds{10, 10, 120, 17};
  boxArgs.text = "A caption far longer than the box that it was given";
  box.Create(boxArgs);
  tk::Button beside, below;
  tk::Button::CreateArgs buttonArgs;
  buttonArgs.parent = &small;
  // The box ends at 10 + 120 = 130 and this button begins at 134, a gap of 4. Its rows 6 to 31
  // overlap the box's rows 10 to 27, so it is in the way when the box grows.
  buttonArgs.bounds = tk::Bounds{134, 6, 80, 25};
  buttonArgs.text = "&Next";
  beside.Create(buttonArgs);
  // Same columns as the button beside the box, but rows 40 to 65 lie below the box, so only a
  // check of the vertical overlap leaves it in place.
  buttonArgs.bounds = tk::Bounds{134, 40, 80, 25};
  buttonArgs.text = "&Back";
  below.Create(buttonArgs);
  tk::Label label;
  tk::Label::CreateArgs labelArgs;
  labelArgs.parent = &small;
  labelArgs.bounds = tk::Bounds{10, 80, 0, 0};
  labelArgs.text = "A label";
  label.Create(labelArgs);

  using testsupport::RectInParent;
  // All positions are taken before the call, in the parent's coordinates, so that they can be
  // compared with those after it.
  const RECT boxBefore = RectInParent(box.Handle()), besideBefore = RectInParent(beside.Handle());
  const RECT belowBefore = RectInParent(below.Handle()), labelBefore = label.BoundsRect();
  RECT client{};
  ::GetClientRect(small.Handle(), &client);
  // An empty result means that the caption fits. If it fitted from the start, nothing would have
  // to grow and the checks below would prove nothing.
  ASSERT_NE(testsupport::CaptionCut(box.Handle()), "") << "the check box must start too narrow";

  small.MakeRoomForCaptions();

  EXPECT_EQ(testsupport::CaptionCut(box.Handle()), "");
  const RECT boxAfter = RectInParent(box.Handle()), besideAfter = RectInParent(beside.Handle());
  EXPECT_EQ(boxAfter.left, boxBefore.left) << "a control grows to the right";
  EXPECT_EQ(besideAfter.left - boxAfter.right, besideBefore.left - boxBefore.right) << "the gap beside the box";
  EXPECT_EQ(besideAfter.right - besideAfter.left, besideBefore.right - besideBefore.left);
  // RECT has no equality operator, so the rectangles are compared as text, which also makes a
  // failure readable.
  EXPECT_EQ(testsupport::RectText(RectInParent(below.Handle())), testsupport::RectText(belowBefore));
  EXPECT_EQ(testsupport::RectText(label.BoundsRect()), testsupport::RectText(labelBefore));
  RECT clientAfter{};
  ::GetClientRect(small.Handle(), &clientAfter);
  // A client rectangle starts at 0, 0, so right and bottom are its width and height.
  EXPECT_GT(clientAfter.right, client.right) << "the form did not widen";
  EXPECT_GE(clientAfter.right, besideAfter.right) << "the form does not hold the button it moved";
  EXPECT_EQ(clientAfter.bottom, client.bottom) << "the form grows in width only";
}

}  // namespace
