// Controls over the system's own window classes.
#include "toolkit/Controls.h"

#include "core/ScopeExit.h"

namespace tk {

namespace {

// The button image list wants one image per state, in the order of the PBS_* values: normal, hot,
// pressed, disabled, defaulted, stylus-hot. The glyph resource holds two frames, normal and disabled;
// they are laid out as the six states in one bitmap, which the list takes in a single call (adding or
// replacing images one at a time costs a few milliseconds a button at start-up).
ImageListHandle LoadButtonGlyphs(int resource) {
  const int size = Scale(16);
  platform::GdiObject<HBITMAP> strip(static_cast<HBITMAP>(
      ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource), IMAGE_BITMAP, size * 2, size, 0)));
  if (!strip) return {};
  constexpr int kFrameOfState[] = {0, 0, 0, 1, 0, 0};
  constexpr int kStates = static_cast<int>(sizeof kFrameOfState / sizeof kFrameOfState[0]);
  const platform::WindowDC screen(nullptr);
  platform::GdiObject<HBITMAP> states(::CreateCompatibleBitmap(screen.Get(), size * kStates, size));
  platform::MemoryDC from(::CreateCompatibleDC(screen.Get()));
  platform::MemoryDC to(::CreateCompatibleDC(screen.Get()));
  if (!states || !from || !to) return {};
  {
    const platform::SelectObjectScope source(from.Get(), strip.Get());
    const platform::SelectObjectScope target(to.Get(), states.Get());
    for (int state = 0; state < kStates; ++state) {
      if (!::BitBlt(to.Get(), state * size, 0, size, size, from.Get(), kFrameOfState[state] * size, 0, SRCCOPY))
        return {};
    }
  }  // both bitmaps are out of the DCs before the list reads them
  ImageListHandle list(::ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, kStates, 0));
  if (!list || ::ImageList_AddMasked(list.Get(), states.Get(), RGB(255, 0, 255)) < 0) return {};
  return list;
}

// Sets a control's text and background colours and gives the brush for its background: the given ones,
// or in high contrast the window's (a system brush, not to be deleted).
HBRUSH ColorsFor(HDC dc, COLORREF text, COLORREF background, HBRUSH brush) {
  const bool system = HighContrast();
  ::SetTextColor(dc, system ? ::GetSysColor(COLOR_WINDOWTEXT) : text);
  ::SetBkColor(dc, system ? ::GetSysColor(COLOR_WINDOW) : background);
  return system ? ::GetSysColorBrush(COLOR_WINDOW) : brush;
}

// The width the button (or check box) asks for to show its caption and image whole, by its own measure;
// 0 when it cannot tell (a control of the older common controls).
int IdealWidth(HWND button) {
  SIZE ideal{0, 0};
  return ::SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) ? ideal.cx : 0;
}

}  // namespace

// ---- Button

void Button::Create(const CreateArgs& args) {
  SystemClassArgs c;
  c.parent = args.parent;
  c.bounds = args.bounds;
  c.text = args.text;
  c.id = args.id;
  c.style = WS_TABSTOP | (args.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  CreateControl("BUTTON", c);
  if (args.glyphResource) {
    glyphs_ = LoadButtonGlyphs(args.glyphResource);
    if (glyphs_) {
      BUTTON_IMAGELIST list{glyphs_.Get(), {Scale(2), 0, Scale(2), 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
      ::SendMessageA(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
    }
  }
}

WidthNeed Button::CaptionNeed() const { return WidthNeed{false, IdealWidth(Handle())}; }

bool Button::OnCommand(WORD code) {
  if (code != BN_CLICKED) return false;
  if (onClick) onClick();
  return true;
}

// ---- CheckBox

void CheckBox::Create(const CreateArgs& args) {
  SystemClassArgs c;
  c.parent = args.parent;
  c.bounds = args.bounds;
  c.text = args.text;
  c.style = WS_TABSTOP | BS_AUTOCHECKBOX;
  CreateControl("BUTTON", c);
  SetChecked(args.checked);
}

WidthNeed CheckBox::CaptionNeed() const { return WidthNeed{false, IdealWidth(Handle())}; }

// The box's own colours, but in high contrast those of the window it stands on.
HBRUSH CheckBox::OnCtlColor(HDC dc) { return HighContrast() ? ColorsFor(dc, 0, 0, nullptr) : nullptr; }

bool CheckBox::Checked() const { return ::SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
  ::SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---- StaticText

void StaticText::Create(const CreateArgs& args) {
  color_ = args.color;
  SystemClassArgs c;
  c.parent = args.parent;
  c.bounds = args.bounds;
  c.text = args.text;
  c.style = SS_LEFTNOWORDWRAP;
  c.visible = args.visible;
  CreateControl("STATIC", c);
  sizedToText_ = args.bounds.width == 0 && args.visible;
  if (sizedToText_) {
    const SIZE text =
        TextExtent(reinterpret_cast<HFONT>(::SendMessageA(Handle(), WM_GETFONT, 0, 0)), args.text, true);
    ::SetWindowPos(Handle(), nullptr, 0, 0, text.cx, text.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

WidthNeed StaticText::CaptionNeed() const {
  if (!sizedToText_) return {};
  RECT r;
  ::GetWindowRect(Handle(), &r);
  return WidthNeed{true, r.right - r.left};
}

HBRUSH StaticText::OnCtlColor(HDC dc) {
  // The label stands on its parent's background, whatever that is now.
  const Container* parent = Parent();
  const COLORREF back = parent ? parent->BackgroundColor() : ::GetSysColor(COLOR_BTNFACE);
  if (back != brushColor_) {
    brush_.Reset(::CreateSolidBrush(back));
    brushColor_ = back;
  }
  ::SetTextColor(dc, HighContrast() ? ::GetSysColor(COLOR_WINDOWTEXT) : ColorToRGB(color_));
  ::SetBkColor(dc, back);
  return brush_.Get();
}

// ---- DeferredControl

namespace {

constexpr UINT_PTR kFlushTimer = 0x7457;  // our own id, apart from any the control uses itself

}  // namespace

DeferredControl::~DeferredControl() { Unhook(); }

void DeferredControl::HoldBackChanges() {
  if (hooked_ || !Handle()) return;
  if (::SetWindowSubclass(Handle(), &DeferredControl::SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this)))
    hooked_ = Handle();
}

void DeferredControl::Unhook() {
  if (!hooked_) return;
  CancelTimer();
  // A child control dies with its parent without telling us, and its handle may since name another
  // window: that one has no subclass or timer of ours, so removing them does nothing.
  ::RemoveWindowSubclass(hooked_, &DeferredControl::SubclassProc, 0);
  hooked_ = nullptr;
}

void DeferredControl::CancelTimer() {
  if (!timerArmed_) return;
  timerArmed_ = false;
  ::KillTimer(hooked_, kFlushTimer);
}

void DeferredControl::ScheduleFlush() {
  if (timerArmed_) return;
  if (hooked_ && ::SetTimer(hooked_, kFlushTimer, rate_.Delay(), nullptr)) {
    timerArmed_ = true;
    return;
  }
  // Nobody would apply the change later: apply it now.
  Flush();
}

void DeferredControl::Flush() {
  if (applying_) return;
  CancelTimer();
  if (!HasHeldBack()) return;
  const double start = SecondsNow();
  applying_ = true;
  const core::ScopeExit reset([this] { applying_ = false; });
  ApplyHeldBack();
  rate_.Shown(SecondsNow() - start);
  measuringPaint_ = true;
}

LRESULT CALLBACK DeferredControl::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR data) {
  auto* self = reinterpret_cast<DeferredControl*>(data);
  switch (msg) {
    case WM_TIMER:
      if (wParam != kFlushTimer) break;
      self->Flush();
      return 0;
    case WM_PAINT:
      if (self->applying_) break;
      self->Flush();
      if (self->measuringPaint_) {
        self->measuringPaint_ = false;
        const double start = SecondsNow();
        const LRESULT result = ::DefSubclassProc(hwnd, msg, wParam, lParam);
        self->rate_.AddCost(SecondsNow() - start);
        return result;
      }
      break;
    case WM_NCDESTROY:
      self->Unhook();
      break;
    case WM_DESTROY:
      break;  // nobody will look at it again
    default:
      // The messages the flush itself sends pass straight through (Flush ignores them).
      self->Flush();
      break;
  }
  return ::DefSubclassProc(hwnd, msg, wParam, lParam);
}

// ---- ProgressBar

namespace {

// The bar moves at most 10 times a second, as the log does (under Wine each move is drawn at once and
// costs about a millisecond), and at least 4 times.
constexpr DWORD kBarMinIntervalMs = 100;
constexpr DWORD kBarMaxIntervalMs = 250;

}  // namespace

ProgressBar::ProgressBar() : DeferredControl(kBarMinIntervalMs, kBarMaxIntervalMs) {}

void ProgressBar::Create(const CreateArgs& args) {
  SystemClassArgs c;
  c.parent = args.parent;
  c.bounds = args.bounds;
  c.style = PBS_SMOOTH;
  CreateControl(PROGRESS_CLASSA, c);
  SetMax(100);
  HoldBackChanges();
}

void ProgressBar::ApplyHeldBack() {
  positionPending_ = false;
  ::SendMessageA(Handle(), PBM_SETPOS, static_cast<WPARAM>(pendingPosition_), 0);
}

// Sent at once; the message applies a held-back position under the old range first.
void ProgressBar::SetMax(int max) { ::SendMessageA(Handle(), PBM_SETRANGE32, 0, max); }

void ProgressBar::SetPosition(int position) {
  pendingPosition_ = position;
  positionPending_ = true;
  ScheduleFlush();
}

int ProgressBar::Max() const { return static_cast<int>(::SendMessageA(Handle(), PBM_GETRANGE, FALSE, 0)); }

int ProgressBar::Position() const { return static_cast<int>(::SendMessageA(Handle(), PBM_GETPOS, 0, 0)); }

}  // namespace tk
