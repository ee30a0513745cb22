// The run's log: a window of our own that holds its lines and draws only the ones on screen.
#include "toolkit/LogView.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/Error.h"
#include "core/ScopeExit.h"
#include "platform/Handles.h"
#include "toolkit/Application.h"
#include "toolkit/LogAccessible.h"

namespace tk {

namespace {

constexpr UINT_PTR kShowTimer = 1;
// New lines reach the screen at most 10 times a second (faster than anyone reads them), and at least
// once a second when showing them proves costly.
constexpr DWORD kMinShowIntervalMs = 100;
constexpr DWORD kMaxShowIntervalMs = 1000;
// Room left and right of the text, in design pixels.
constexpr int kMargin = 2;

const char kCopyItem[] = "&Copy\tCtrl+C";
const char kSelectAllItem[] = "Select &all\tCtrl+A";

bool KeyDown(int key) { return ::GetKeyState(key) < 0; }

bool SameScrollBar(const SCROLLBARINFO& a, const SCROLLBARINFO& b) {
  return a.dxyLineButton == b.dxyLineButton && a.xyThumbTop == b.xyThumbTop && a.xyThumbBottom == b.xyThumbBottom &&
         std::memcmp(a.rgstate, b.rgstate, sizeof a.rgstate) == 0 && ::EqualRect(&a.rcScrollBar, &b.rcScrollBar);
}

}  // namespace

LogView::LogView() : rate_(kMinShowIntervalMs, kMaxShowIntervalMs) {}

LogView::~LogView() {
  if (accessible_) {
    accessible_->Disconnect();
    accessible_->Release();
  }
  if (Handle()) ::KillTimer(Handle(), kShowTimer);
}

ATOM LogView::RegisterClassOnce() {
  // Registered once, under the name the application gave before its first window.
  static const ATOM atom = RegisterOwnClass(Application().LogClass());
  return atom;
}

void LogView::Create(const CreateArgs& args) {
  color_ = args.color;
  textColor_ = args.textColor;
  const RECT r = ScaledRect(args.bounds);
  const HWND parent = args.parent ? args.parent->Handle() : nullptr;
  const DWORD style = WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | (args.visible ? WS_VISIBLE : 0);
  if (!::CreateWindowExA(WS_EX_CLIENTEDGE, MAKEINTATOM(RegisterClassOnce()), "", style, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, parent, nullptr, ::GetModuleHandleA(nullptr), static_cast<Window*>(this))) {
    throw core::Error("Cannot create the log window.");
  }
  ApplyFont(args.parent ? args.parent->FontHandle() : nullptr);
}

// ---- What the program does

void LogView::Clear() {
  lines_.Clear();
  top_ = 0;
  scrollX_ = 0;
  following_ = true;
  anchor_ = caret_ = kNone;
  widest_ = 0;
  measured_ = 0;
  // Once a run, and the view goes back to the start: shown now.
  ShowChanges();
}

void LogView::AddLine(const std::string& line) {
  lines_.Add(line);
  ScheduleShow();
}

void LogView::AppendToLastLine(const std::string& text) {
  lines_.AppendToLast(text);
  ScheduleShow();
}

std::string LogView::LastLine() const { return std::string(lines_.Last()); }

void LogView::Flush() {
  if (showPending_) ShowChanges();
}

void LogView::ScheduleShow() {
  if (showPending_ || !Handle()) return;
  // Nobody would show the change later when the timer cannot be set: show it now.
  if (!::SetTimer(Handle(), kShowTimer, rate_.Delay(), nullptr)) return ShowChanges();
  showPending_ = true;
}

void LogView::ShowChanges() {
  if (showPending_) ::KillTimer(Handle(), kShowTimer);
  showPending_ = false;
  if (!Handle()) return;
  const double start = SecondsNow();
  MeasureNewLines();
  if (following_) top_ = MaxTop();
  UpdateScrollBars();
  ::InvalidateRect(Handle(), nullptr, FALSE);
  rate_.Shown(SecondsNow() - start);
  measuringPaint_ = true;
}

void LogView::MeasureNewLines() {
  if (lines_.Empty()) return;
  std::optional<platform::WindowDC> screen;
  std::optional<platform::SelectObjectScope> font;
  const auto measure = [&](std::size_t index) {
    const std::string_view line = lines_.Line(index);
    if (line.empty()) return;
    if (!charWidths_.empty()) {
      int width = overhang_;
      for (const char c : line) width += charWidths_[static_cast<unsigned char>(c)];
      widest_ = std::max(widest_, width);
      return;
    }
    if (!screen) {
      screen.emplace(nullptr);
      font.emplace(screen->Get(), font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
    }
    SIZE size{0, 0};
    if (::GetTextExtentPoint32A(screen->Get(), line.data(), static_cast<int>(line.size()), &size)) {
      widest_ = std::max(widest_, static_cast<int>(size.cx));
    }
  };
  // Only the last line still grows, and only longer: what it measures now it keeps at least.
  const std::size_t last = lines_.Count() - 1;
  for (; measured_ < last; ++measured_) measure(measured_);
  measure(last);
}

// ---- Scrolling

int LogView::PageLines() const {
  RECT client{};
  if (Handle()) ::GetClientRect(Handle(), &client);
  return std::max(1, static_cast<int>(client.bottom / lineHeight_));
}

std::size_t LogView::MaxTop() const {
  const std::size_t page = static_cast<std::size_t>(PageLines());
  return lines_.Count() > page ? lines_.Count() - page : 0;
}

int LogView::MaxScrollX() const {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  return std::max(0, widest_ + 2 * Scale(kMargin) - static_cast<int>(client.right));
}

void LogView::SetScrollBar(int bar, const SCROLLINFO& wanted) {
  SCROLLINFO now{};
  now.cbSize = sizeof now;
  now.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  ::GetScrollInfo(Handle(), bar, &now);
  if (now.nMin == wanted.nMin && now.nMax == wanted.nMax && now.nPage == wanted.nPage && now.nPos == wanted.nPos)
    return;
  // Under Wine a scroll bar redraw costs milliseconds (its arrows are drawn with a font), and a bar whose
  // range grows by a few lines while it shows the end looks the same as before: the new values go in
  // without a redraw, and the bar is drawn again only when its thumb or arrows look different. Before the
  // frame's first paint since the log was shown, that paint draws the bars as they are then.
  const LONG object = bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL;
  SCROLLBARINFO before{};
  before.cbSize = sizeof before;
  const bool seen = !framePending_ && ::IsWindowVisible(Handle()) && ::GetScrollBarInfo(Handle(), object, &before);
  ::SetScrollInfo(Handle(), bar, &wanted, FALSE);
  if (!seen) return;
  SCROLLBARINFO after{};
  after.cbSize = sizeof after;
  if (::GetScrollBarInfo(Handle(), object, &after) && SameScrollBar(before, after)) return;
  // Back to the values the bar shows and then to the new ones with a redraw: the system draws a bar only
  // when its values change.
  now.fMask |= SIF_DISABLENOSCROLL;
  ::SetScrollInfo(Handle(), bar, &now, FALSE);
  ::SetScrollInfo(Handle(), bar, &wanted, TRUE);
}

void LogView::UpdateScrollBars() {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  // Both bars stay where they are, disabled while there is nothing to scroll, as the edit control's did.
  SCROLLINFO v{};
  v.cbSize = sizeof v;
  v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  v.nMax = lines_.Empty() ? 0 : static_cast<int>(std::min<std::size_t>(lines_.Count() - 1, INT_MAX));
  v.nPage = static_cast<UINT>(PageLines());
  v.nPos = static_cast<int>(std::min<std::size_t>(top_, INT_MAX));
  SetScrollBar(SB_VERT, v);
  SCROLLINFO h = v;
  h.nMax = std::max(0, widest_ + 2 * Scale(kMargin) - 1);
  h.nPage = static_cast<UINT>(std::max(1L, client.right));
  h.nPos = scrollX_;
  SetScrollBar(SB_HORZ, h);
}

void LogView::ScrollTo(std::size_t top) {
  // Whatever a person does sees every line there is: the end they scroll to is the real one.
  Flush();
  top = std::min(top, MaxTop());
  // A person who scrolls away from the end reads: the view stays. Back at the end, it follows again.
  following_ = top >= MaxTop();
  if (top == top_) return;
  top_ = top;
  UpdateScrollBars();
  ::InvalidateRect(Handle(), nullptr, FALSE);
}

void LogView::ScrollXTo(int x) {
  x = std::max(0, std::min(x, MaxScrollX()));
  if (x == scrollX_) return;
  scrollX_ = x;
  UpdateScrollBars();
  ::InvalidateRect(Handle(), nullptr, FALSE);
}

void LogView::EnsureVisible(std::size_t line) {
  if (line == kNone) return;
  const std::size_t page = static_cast<std::size_t>(PageLines());
  if (line < top_) {
    ScrollTo(line);
  } else if (line >= top_ + page) {
    ScrollTo(line - page + 1);
  } else {
    ScrollTo(top_);  // decides whether the view follows the end from where it is
  }
}

void LogView::OnScroll(int bar, WORD code) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  ::GetScrollInfo(Handle(), bar, &info);
  if (bar == SB_VERT) {
    const long long page = PageLines();
    long long top = static_cast<long long>(top_);
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= page; break;
      case SB_PAGEDOWN: top += page; break;
      case SB_TOP: top = 0; break;
      case SB_BOTTOM: top = static_cast<long long>(MaxTop()); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: top = info.nTrackPos; break;  // 32 bits, unlike the message's
      default: return;
    }
    ScrollTo(static_cast<std::size_t>(std::max(0LL, top)));
    return;
  }
  RECT client{};
  ::GetClientRect(Handle(), &client);
  int x = scrollX_;
  switch (code) {
    case SB_LINELEFT: x -= charWidth_; break;
    case SB_LINERIGHT: x += charWidth_; break;
    case SB_PAGELEFT: x -= client.right; break;
    case SB_PAGERIGHT: x += client.right; break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = MaxScrollX(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = info.nTrackPos; break;
    default: return;
  }
  ScrollXTo(x);
}

void LogView::OnWheel(int delta, bool horizontal) {
  UINT lines = 3;
  ::SystemParametersInfoA(horizontal ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  int& rest = horizontal ? hwheelRest_ : wheelRest_;
  rest += delta;
  const int notches = rest / WHEEL_DELTA;
  rest %= WHEEL_DELTA;
  if (notches == 0) return;
  if (horizontal) {
    ScrollXTo(scrollX_ + notches * static_cast<int>(lines) * charWidth_);
    return;
  }
  // Forward, away from the user, scrolls up; one setting scrolls a page a notch.
  const long long step = lines == WHEEL_PAGESCROLL ? PageLines() : static_cast<long long>(lines);
  ScrollTo(static_cast<std::size_t>(std::max(0LL, static_cast<long long>(top_) - notches * step)));
}

// ---- Selection

LogView::Selection LogView::Selected() const {
  if (caret_ == kNone || anchor_ == kNone) return {};
  return Selection{std::min(anchor_, caret_), std::max(anchor_, caret_) - std::min(anchor_, caret_) + 1};
}

void LogView::Select(std::size_t anchor, std::size_t caret) {
  Flush();
  const std::size_t previous = caret_;
  if (caret == kNone || lines_.Empty()) {
    anchor_ = caret_ = kNone;
  } else {
    const std::size_t last = lines_.Count() - 1;
    caret_ = std::min(caret, last);
    anchor_ = anchor == kNone ? caret_ : std::min(anchor, last);
    EnsureVisible(caret_);
  }
  SelectionChanged(previous);
}

void LogView::SelectAll() {
  if (lines_.Empty()) return;
  // The caret goes to the end, where the view is most of the time.
  Select(0, lines_.Count() - 1);
}

void LogView::SetCaret(std::size_t line, bool extend) { Select(extend ? anchor_ : line, line); }

void LogView::SelectionChanged(std::size_t previousCaret) {
  ::InvalidateRect(Handle(), nullptr, FALSE);
  if (!Handle()) return;
  // Screen readers follow the focus to the line and read it.
  if (caret_ != kNone && ::GetFocus() == Handle()) {
    if (caret_ != previousCaret) {
      ::NotifyWinEvent(EVENT_OBJECT_FOCUS, Handle(), OBJID_CLIENT, LogAccessible::ChildId(caret_));
    }
    ::NotifyWinEvent(EVENT_OBJECT_SELECTIONWITHIN, Handle(), OBJID_CLIENT, CHILDID_SELF);
  }
}

std::string LogView::SelectedText() const {
  const Selection s = Selected();
  return lines_.Text(s.first, s.count);
}

bool LogView::CopySelection() const {
  const Selection s = Selected();
  if (s.count == 0 || !::OpenClipboard(Handle())) return false;
  const core::ScopeExit close([] { ::CloseClipboard(); });
  const std::size_t length = lines_.TextLength(s.first, s.count);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, length + 1);
  if (!memory) return false;
  if (char* text = static_cast<char*>(::GlobalLock(memory))) {
    std::memcpy(text, lines_.Text(s.first, s.count).c_str(), length + 1);
    ::GlobalUnlock(memory);
    // The clipboard owns the memory once it took it.
    if (::EmptyClipboard() && ::SetClipboardData(CF_TEXT, memory)) return true;
  }
  ::GlobalFree(memory);
  return false;
}

// ---- What the person does

std::size_t LogView::LineAt(POINT client) const {
  if (client.y < 0) return kNone;
  const std::size_t line = top_ + static_cast<std::size_t>(client.y / lineHeight_);
  return line < lines_.Count() ? line : kNone;
}

RECT LogView::LineRect(std::size_t line) const {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  const long long row = static_cast<long long>(line) - static_cast<long long>(top_);
  const long long top = std::max<long long>(INT_MIN / 2, std::min<long long>(INT_MAX / 2, row * lineHeight_));
  return RECT{0, static_cast<LONG>(top), client.right, static_cast<LONG>(top + lineHeight_)};
}

void LogView::OnKeyDown(WPARAM key) {
  if (KeyDown(VK_CONTROL) && (key == 'A' || key == 'C' || key == VK_INSERT)) {
    Execute(key == 'A' ? kSelectAll : kCopy);
    return;
  }
  if (key == VK_LEFT || key == VK_RIGHT) {
    ScrollXTo(scrollX_ + (key == VK_LEFT ? -charWidth_ : charWidth_));
    return;
  }
  Flush();
  if (lines_.Empty()) return;
  const long long last = static_cast<long long>(lines_.Count() - 1);
  const long long top = static_cast<long long>(top_);
  const bool none = caret_ == kNone;
  if (key == VK_PRIOR || key == VK_NEXT) {
    // A page at a time, keeping a line of the last page in view; the caret, if any, moves along.
    const long long page = std::max(1, PageLines() - 1) * (key == VK_PRIOR ? -1 : 1);
    ScrollTo(static_cast<std::size_t>(std::max(0LL, top + page)));
    if (none) return;
    SetCaret(static_cast<std::size_t>(std::max(0LL, std::min(static_cast<long long>(caret_) + page, last))),
             KeyDown(VK_SHIFT));
    return;
  }
  // Without a caret, the first arrow puts it on a line in view: the bottom one going up, the top one down.
  const long long bottom = std::min(top + PageLines() - 1, last);
  long long line = 0;
  switch (key) {
    case VK_UP: line = none ? bottom : static_cast<long long>(caret_) - 1; break;
    case VK_DOWN: line = none ? top : static_cast<long long>(caret_) + 1; break;
    case VK_HOME: line = 0; break;
    case VK_END: line = last; break;
    default: return;
  }
  SetCaret(static_cast<std::size_t>(std::max(0LL, std::min(line, last))), KeyDown(VK_SHIFT));
}

void LogView::OnButtonDown(POINT at, bool extend, bool right) {
  ::SetFocus(Handle());
  if (lines_.Empty()) return;
  std::size_t line = LineAt(at);
  if (line == kNone) line = at.y < 0 ? top_ : lines_.Count() - 1;
  if (right) {
    // A right click keeps a selection it falls in, for the context menu.
    const Selection s = Selected();
    if (s.count == 0 || line < s.first || line >= s.first + s.count) SetCaret(line, false);
    return;
  }
  SetCaret(line, extend && caret_ != kNone);
  dragging_ = true;
  ::SetCapture(Handle());
}

void LogView::OnDrag(POINT at) {
  if (!dragging_ || lines_.Empty()) return;
  RECT client{};
  ::GetClientRect(Handle(), &client);
  std::size_t line;
  if (at.y < 0) {
    line = top_ > 0 ? top_ - 1 : 0;  // above the view: it scrolls a line up
  } else if (at.y >= client.bottom) {
    line = std::min(top_ + static_cast<std::size_t>(PageLines()), lines_.Count() - 1);
  } else {
    line = LineAt(at);
    if (line == kNone) line = lines_.Count() - 1;
  }
  if (line != caret_) SetCaret(line, true);
}

void LogView::OnContextMenu(POINT screen) {
  if (screen.x == -1 && screen.y == -1) {
    // From the keyboard: at the caret's line, or the view's corner.
    RECT r = caret_ != kNone ? LineRect(caret_) : RECT{0, 0, 0, 0};
    POINT at{r.left + Scale(kMargin), std::max(0L, static_cast<LONG>(r.bottom))};
    ::ClientToScreen(Handle(), &at);
    screen = at;
  }
  const HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  const core::ScopeExit destroy([menu] { ::DestroyMenu(menu); });
  ::AppendMenuA(menu, MF_STRING | (Selected().count ? 0 : MF_GRAYED), kCopy, kCopyItem);
  ::AppendMenuA(menu, MF_STRING | (lines_.Empty() ? MF_GRAYED : 0), kSelectAll, kSelectAllItem);
  const UINT command = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, Handle(), nullptr));
  if (command) Execute(static_cast<WORD>(command));
}

void LogView::Execute(WORD command) {
  if (command == kSelectAll) SelectAll();
  if (command == kCopy) CopySelection();
}

// ---- Painting

void LogView::ApplyFont(HFONT font) {
  font_ = font;
  const platform::WindowDC screen(nullptr);
  const platform::SelectObjectScope selected(screen.Get(), font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA metrics{};
  if (::GetTextMetricsA(screen.Get(), &metrics)) {
    lineHeight_ = std::max(1, static_cast<int>(metrics.tmHeight));
    charWidth_ = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
    overhang_ = static_cast<int>(metrics.tmOverhang);
  }
  // Where a byte is a character (any code page but the double-byte ones), a line is as wide as its
  // characters together, as the system measures it: their widths are taken once, and measuring a line
  // costs a few additions instead of a call that costs microseconds under Wine.
  CPINFO codePage{};
  charWidths_.assign(256, 0);
  if (!::GetCPInfo(CP_ACP, &codePage) || codePage.MaxCharSize != 1 ||
      !::GetCharWidth32A(screen.Get(), 0, 255, charWidths_.data())) {
    charWidths_.clear();
  }
  widest_ = 0;
  measured_ = 0;
  ShowChanges();
}

void LogView::Paint(HDC target, const RECT& area) {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  // Drawn off the screen and copied in one piece: the log is small, and it does not flicker as it scrolls.
  platform::MemoryDC buffer(::CreateCompatibleDC(target));
  platform::GdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(target, client.right, client.bottom));
  if (!buffer || !bitmap) return;
  const platform::SelectObjectScope selectBitmap(buffer.Get(), bitmap.Get());
  const platform::SelectObjectScope selectFont(buffer.Get(), font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  const HDC dc = buffer.Get();

  const bool system = HighContrast();
  const COLORREF back = system ? ::GetSysColor(COLOR_WINDOW) : ColorToRGB(color_);
  const COLORREF text = system ? ::GetSysColor(COLOR_WINDOWTEXT) : ColorToRGB(textColor_);
  ::SetBkColor(dc, back);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);

  const Selection selected = Selected();
  const bool focused = ::GetFocus() == Handle();
  const int x = Scale(kMargin) - scrollX_;
  const std::size_t first = top_ + static_cast<std::size_t>(std::max(0L, area.top) / lineHeight_);
  for (std::size_t line = first; line < lines_.Count(); ++line) {
    const RECT row = LineRect(line);
    if (row.top >= area.bottom) break;
    const bool chosen = line >= selected.first && line < selected.first + selected.count;
    ::SetBkColor(dc, chosen ? ::GetSysColor(COLOR_HIGHLIGHT) : back);
    ::SetTextColor(dc, chosen ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    const std::string_view line_text = lines_.Line(line);
    ::ExtTextOutA(dc, x, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, line_text.data(), static_cast<UINT>(line_text.size()),
                  nullptr);
    if (focused && line == caret_) {
      ::SetTextColor(dc, text);
      ::DrawFocusRect(dc, &row);
    }
  }
  // With the focus but no line chosen yet, the whole list shows it has the keyboard.
  if (focused && caret_ == kNone) {
    ::SetTextColor(dc, text);
    ::DrawFocusRect(dc, &client);
  }
  ::BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc, area.left, area.top,
           SRCCOPY);
}

// ---- Messages

LRESULT LogView::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: return TRUE;  // the paint covers everything
    case WM_PAINT: {
      const double start = SecondsNow();
      {
        platform::PaintDC dc(Handle());
        Paint(dc.Get(), dc.Area());
      }
      if (measuringPaint_) rate_.AddCost(SecondsNow() - start);
      measuringPaint_ = false;
      return 0;
    }
    case WM_TIMER:
      if (wParam != kShowTimer) break;
      ShowChanges();
      return 0;
    case WM_SIZE:
      Flush();
      if (following_) top_ = MaxTop();
      top_ = std::min(top_, MaxTop());
      scrollX_ = std::min(scrollX_, MaxScrollX());
      UpdateScrollBars();
      ::InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case WM_SETFONT: ApplyFont(reinterpret_cast<HFONT>(wParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    // The whole log, as a multi-line edit control answers: other programs read it this way.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(lines_.TextLength());
    case WM_GETTEXT: return lParam ? static_cast<LRESULT>(lines_.CopyText(reinterpret_cast<char*>(lParam), wParam)) : 0;
    case WM_SETTEXT: {
      Clear();
      const std::string_view text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      for (std::size_t start = 0; !text.empty();) {
        const std::size_t end = text.find("\r\n", start);
        lines_.Add(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 2;
      }
      ShowChanges();
      return TRUE;
    }
    case WM_GETDLGCODE:
      // The arrows scroll the log rather than move the focus, and letters are not the buttons' mnemonics.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: OnKeyDown(wParam); return 0;
    case WM_CHAR: return 0;  // Ctrl+A and Ctrl+C came as keys
    case WM_VSCROLL:
    case WM_HSCROLL: OnScroll(msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), msg == WM_MOUSEHWHEEL); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      OnButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, (wParam & MK_SHIFT) != 0, msg == WM_RBUTTONDOWN);
      return 0;
    case WM_MOUSEMOVE: OnDrag(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONUP:
      if (dragging_) ::ReleaseCapture();
      dragging_ = false;
      return 0;
    case WM_CAPTURECHANGED: dragging_ = false; return 0;
    case WM_CONTEXTMENU: OnContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_COMMAND:
      if (lParam == 0) Execute(LOWORD(wParam));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      ::InvalidateRect(Handle(), nullptr, FALSE);
      if (msg == WM_SETFOCUS) {
        ::NotifyWinEvent(EVENT_OBJECT_FOCUS, Handle(), OBJID_CLIENT, LogAccessible::ChildId(caret_));
      }
      return 0;
    case WM_GETOBJECT: return AnswerGetObject(wParam, lParam);
    case WM_SHOWWINDOW:
      if (wParam) framePending_ = true;
      break;
    case WM_NCPAINT: {
      const LRESULT result = Window::HandleMessage(msg, wParam, lParam);
      framePending_ = false;
      return result;
    }
    case WM_DESTROY:
      if (showPending_) ::KillTimer(Handle(), kShowTimer);
      showPending_ = false;
      break;
    default: break;
  }
  return Window::HandleMessage(msg, wParam, lParam);
}

LRESULT LogView::AnswerGetObject(WPARAM wParam, LPARAM lParam) {
  // The client area is the list; the frame and the scroll bars are the system's to describe.
  if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT)
    return Window::HandleMessage(WM_GETOBJECT, wParam, lParam);
  if (!accessible_) accessible_ = LogAccessible::Create(*this);
  return accessible_ ? accessible_->Answer(wParam) : 0;
}

}  // namespace tk
