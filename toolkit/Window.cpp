// Window objects: handle ownership, our own window classes, forms, fonts and DPI scaling.
#include "toolkit/Window.h"

#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/CaptionFit.h"
#include "toolkit/Application.h"

namespace tk {

namespace {

const char kContainerClass[] = "TarnwickContainer";
// Between a control that grew and one it pushed along, in design pixels.
constexpr int kCaptionSpacing = 8;

}  // namespace

ATOM Container::RegisterClassOnce() {
  static ATOM atom = 0;
  if (atom) return atom;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;  // no CS_HREDRAW/VREDRAW: only newly exposed parts repaint on resize
  wc.lpfnWndProc = &Container::StaticWndProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kContainerClass;
  atom = ::RegisterClassExA(&wc);
  if (!atom) throw std::runtime_error("Cannot register the window class.");
  return atom;
}

int ScreenDpi() {
  static const int dpi = [] {
    WindowDC screen(nullptr);
    const int value = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    return value > 0 ? value : 96;
  }();
  return dpi;
}

int Scale(int designPixels) { return ::MulDiv(designPixels, ScreenDpi(), 96); }

RECT ScaledRect(const Bounds& b) {
  const int left = Scale(b.left), top = Scale(b.top);
  return RECT{left, top, left + Scale(b.width), top + Scale(b.height)};
}

COLORREF ColorToRGB(TColor color) {
  if (core::IsSystemColor(color)) return ::GetSysColor(core::SystemColorIndex(color));
  return static_cast<COLORREF>(static_cast<std::uint32_t>(color) & 0x00FFFFFFu);
}

Font::Font(const Spec& spec) {
  const HFONT font = ::CreateFontA(Scale(spec.height), 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                   FALSE, spec.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, spec.name.c_str());
  if (!font) throw std::runtime_error("Cannot create the font \"" + spec.name + "\".");
  font_.Reset(font);
}

namespace {

std::optional<bool> highContrastOverride;

// EnumChildWindows callback: sends the window the message that message points to.
BOOL CALLBACK SendToWindow(HWND window, LPARAM message) {
  const MSG& m = *reinterpret_cast<const MSG*>(message);
  ::SendMessageA(window, m.message, m.wParam, m.lParam);
  return TRUE;
}

}  // namespace

bool HighContrast() {
  if (highContrastOverride) return *highContrastOverride;
  HIGHCONTRASTA setting{};
  setting.cbSize = sizeof(setting);
  return ::SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(setting), &setting, 0) &&
         (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void OverrideHighContrast(std::optional<bool> on) { highContrastOverride = on; }

SIZE TextExtent(HFONT font, const std::string& text, bool prefixes) {
  WindowDC screen(nullptr);
  SelectObjectScope selected(screen.Get(), font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  RECT box{0, 0, 0, 0};
  ::DrawTextA(screen.Get(), text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_SINGLELINE | (prefixes ? 0 : DT_NOPREFIX));
  return SIZE{box.right - box.left, box.bottom - box.top};
}

// ---- GraphicControl

GraphicControl::~GraphicControl() {
  if (parent_) parent_->RemoveGraphic(this);
}

void GraphicControl::Attach(Container& parent, const RECT& rect) {
  parent_ = &parent;
  rect_ = rect;
  parent.AddGraphic(this);
  Invalidate();
}

void GraphicControl::SetBoundsRect(const RECT& rect) {
  if (rect.left == rect_.left && rect.top == rect_.top && rect.right == rect_.right && rect.bottom == rect_.bottom)
    return;
  Invalidate();
  rect_ = rect;
  Invalidate();
}

void GraphicControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Invalidate();
}

void GraphicControl::SetAlign(Align align) {
  align_ = align;
  if (parent_) parent_->Realign();
}

void GraphicControl::Invalidate() const {
  if (!parent_ || !parent_->Handle()) return;
  const RECT area = PaintRect();
  ::InvalidateRect(parent_->Handle(), &area, FALSE);
}

// ---- Window

Window::~Window() { Destroy(); }

Window* Window::FromHandle(HWND hwnd) {
  return hwnd ? reinterpret_cast<Window*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA)) : nullptr;
}

void Window::Adopt(HWND hwnd) {
  hwnd_ = hwnd;
  ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void Window::Detach() {
  if (hwnd_) ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
}

void Window::Destroy() {
  if (!hwnd_) return;
  const HWND hwnd = hwnd_;
  // A child control dies with its parent window without telling us; its handle may since name another
  // window, so only a window that still points back here is destroyed.
  const bool ours = ::IsWindow(hwnd) && FromHandle(hwnd) == this;
  Detach();
  if (ours) ::DestroyWindow(hwnd);
}

bool Window::Enabled() const { return ::IsWindowEnabled(hwnd_) != FALSE; }

void Window::SetEnabled(bool enabled) {
  // A disabled window that has the focus would leave the keyboard nowhere: move it on first.
  if (!enabled && ::GetFocus() == hwnd_) {
    const HWND root = ::GetAncestor(hwnd_, GA_ROOT);
    const HWND next = ::GetNextDlgTabItem(root, hwnd_, FALSE);
    ::SetFocus(next && next != hwnd_ ? next : root);
  }
  ::EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

bool Window::Visible() const { return ::IsWindowVisible(hwnd_) != FALSE; }

void Window::SetVisible(bool visible) { ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }

void Window::SetFocus() { ::SetFocus(hwnd_); }

std::string Window::Text() const {
  const int length = ::GetWindowTextLengthA(hwnd_);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int got = ::GetWindowTextA(hwnd_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

void Window::SetText(const std::string& text) { ::SetWindowTextA(hwnd_, text.c_str()); }

void Window::SetFont(HFONT font) { ::SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

// ---- Control

void Control::CreateControl(const char* className, const Args& args) {
  const RECT r = ScaledRect(args.bounds);
  const HWND hwnd =
      ::CreateWindowExA(args.exStyle, className, args.text.c_str(), WS_CHILD | WS_VISIBLE | args.style, r.left,
                        r.top, r.right - r.left, r.bottom - r.top, args.parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.id)), ::GetModuleHandleA(nullptr), nullptr);
  if (!hwnd) throw std::runtime_error(std::string("Cannot create a control of class ") + className + ".");
  Adopt(hwnd);
  if (auto* parent = dynamic_cast<Container*>(FromHandle(args.parent))) SetFont(parent->FontHandle());
}

// ---- Container

void Container::CreateContainer(const ClassArgs& args) {
  RegisterClassOnce();
  RECT r = args.topLevel ? args.screenRect : ScaledRect(args.bounds);
  const HWND hwnd = ::CreateWindowExA(args.exStyle, kContainerClass, args.text.c_str(), args.style, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, args.parent, nullptr,
                                      ::GetModuleHandleA(nullptr), static_cast<Window*>(this));
  if (!hwnd) throw std::runtime_error("Cannot create a window.");
  if (args.icon) {
    ::SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(args.icon));
    ::SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(args.icon));
  }
}

LRESULT CALLBACK Container::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // The object comes with the creation parameters; linking it here lets every later message, the
    // creation messages included, reach it.
    auto* created = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    if (created) created->Adopt(hwnd);
  }
  auto* self = static_cast<Container*>(FromHandle(hwnd));
  if (!self) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    self->Detach();
    return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  // No exception may unwind through the system's code: the application's handler reports it, and the
  // message loop goes on with the window as the handler left it.
  try {
    return self->HandleMessage(msg, wParam, lParam);
  } catch (const std::exception& e) {
    Application().HandleException(e.what());
  } catch (...) {
    Application().HandleException("Unexpected error.");
  }
  return 0;
}

LRESULT Container::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(Handle(), msg, wParam, lParam);
}

LRESULT Container::Reflect(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = false;
  switch (msg) {
    case WM_COMMAND:
      if (lParam) {
        if (Window* child = FromHandle(reinterpret_cast<HWND>(lParam))) *handled = child->OnCommand(HIWORD(wParam));
      }
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (Window* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
        if (HBRUSH brush = child->OnCtlColor(reinterpret_cast<HDC>(wParam))) {
          *handled = true;
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT Container::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  const LRESULT reflected = Reflect(msg, wParam, lParam, &handled);
  if (handled) return reflected;
  switch (msg) {
    case WM_ERASEBKGND:
      return TRUE;  // WM_PAINT covers the whole area
    case WM_PAINT: {
      PaintDC dc(Handle());
      PaintTo(dc.Get(), dc.Area());
      return 0;
    }
    case WM_PRINTCLIENT: {
      // Themed controls ask for the parent's background under their rounded corners.
      RECT client;
      ::GetClientRect(Handle(), &client);
      PaintTo(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_SIZE:
      Realign();
      break;
    default:
      break;
  }
  return DefaultProc(msg, wParam, lParam);
}

void Container::PaintTo(HDC target, const RECT& area) {
  const int width = area.right - area.left;
  if (width <= 0 || area.bottom <= area.top) return;
  // The area is painted in bands, each into an off-screen buffer (the background, then each graphic
  // control, then one copy to the screen), so that nothing flickers however many layers overlap. A
  // buffer for a whole maximised window would take megabytes for the moment of one paint; a band of
  // rows takes a few hundred kilobytes.
  constexpr int kBandRows = 64;
  MemoryDC buffer(::CreateCompatibleDC(target));
  GdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(target, width, std::min<int>(kBandRows, area.bottom - area.top)));
  std::unique_ptr<SelectObjectScope> selected;
  if (buffer && bitmap) selected = std::make_unique<SelectObjectScope>(buffer.Get(), bitmap.Get());
  for (int top = area.top; top < area.bottom; top += kBandRows) {
    const RECT band{area.left, top, area.right, std::min<int>(top + kBandRows, area.bottom)};
    HDC dc = selected ? buffer.Get() : target;
    if (selected) ::SetViewportOrgEx(dc, -band.left, -band.top, nullptr);
    PaintBackground(dc, band);
    for (GraphicControl* g : graphics_) {
      RECT overlap;
      const RECT box = g->PaintRect();
      if (!g->Visible() || !::IntersectRect(&overlap, &box, &band)) continue;
      SavedDCState state(dc);
      ::IntersectClipRect(dc, overlap.left, overlap.top, overlap.right, overlap.bottom);
      SelectObjectScope font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
      g->Paint(dc);
    }
    if (dc != target) {
      ::SetViewportOrgEx(dc, 0, 0, nullptr);
      ::BitBlt(target, band.left, band.top, width, band.bottom - band.top, dc, 0, 0, SRCCOPY);
    }
  }
}

void Container::PaintBackground(HDC dc, const RECT& band) {
  // The DC brush is recoloured in place: no brush object per band.
  ::SetDCBrushColor(dc, BackgroundColor());
  ::FillRect(dc, &band, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

COLORREF Container::BackgroundColor() const {
  return HighContrast() ? ::GetSysColor(COLOR_WINDOW) : ColorToRGB(color_);
}

void Container::AddGraphic(GraphicControl* control) { graphics_.push_back(control); }

void Container::RemoveGraphic(GraphicControl* control) {
  graphics_.erase(std::remove(graphics_.begin(), graphics_.end(), control), graphics_.end());
}

void Container::AddAligned(Window* child) {
  aligned_.push_back(child);
  Realign();
}

void Container::Realign() {
  if (!Handle()) return;
  RECT free;
  ::GetClientRect(Handle(), &free);
  // Bottom-aligned windows first, each taking its height off the free area; client-aligned controls
  // then fill what is left.
  for (Window* child : aligned_) {
    if (child->align != GraphicControl::Align::Bottom) continue;
    RECT r;
    ::GetWindowRect(child->Handle(), &r);
    const int height = r.bottom - r.top;
    free.bottom -= height;
    ::SetWindowPos(child->Handle(), nullptr, free.left, free.bottom, free.right - free.left, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (GraphicControl* g : graphics_) {
    if (g->GetAlign() == GraphicControl::Align::Client) g->SetBoundsRect(free);
  }
}

int Container::FitCaptions() {
  // Graphic controls and child windows alike: each item is one or the other.
  std::vector<GraphicControl*> graphics;
  std::vector<HWND> windows;
  std::vector<core::FitItem> items;
  const auto add = [&](const RECT& r, const WidthNeed& need) {
    items.push_back(core::FitItem{core::Box{r.left, r.top, need.sizedToCaption ? r.left : r.right, r.bottom},
                                  need.needed});
  };
  for (GraphicControl* g : graphics_) {
    if (g->GetAlign() != GraphicControl::Align::None || !g->Visible()) continue;
    add(g->BoundsRect(), g->CaptionNeed());
    graphics.push_back(g);
    windows.push_back(nullptr);
  }
  for (HWND child = ::GetWindow(Handle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const Window* window = FromHandle(child);
    if (window && window->align != GraphicControl::Align::None) continue;
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
    if (r.right <= r.left || r.bottom <= r.top) continue;
    add(r, window ? window->CaptionNeed() : WidthNeed{});
    graphics.push_back(nullptr);
    windows.push_back(child);
  }
  RECT client;
  ::GetClientRect(Handle(), &client);
  const core::FitResult fit = core::FitCaptions(items, client.right, Scale(kCaptionSpacing));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const core::Box& b = fit.boxes[i];
    const core::Box& was = items[i].box;
    if (b.left == was.left && b.right == was.right) continue;
    if (graphics[i]) {
      graphics[i]->SetBoundsRect(RECT{b.left, b.top, b.right, b.bottom});
    } else {
      ::SetWindowPos(windows[i], nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return fit.width;
}

void Container::SetColor(TColor color) {
  color_ = color;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, FALSE);
}

// ---- Panel

void Panel::Create(const Args& args) {
  ClassArgs c;
  c.parent = args.parent;
  c.bounds = args.bounds;
  c.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  c.exStyle = WS_EX_CONTROLPARENT;  // Tab and mnemonics reach the controls inside
  SetColor(args.color);
  SetDefaultFont(args.font);
  CreateContainer(c);
}

void Panel::PaintBackground(HDC dc, const RECT& band) {
  Container::PaintBackground(dc, band);
  if (!HighContrast()) return;
  RECT rule{band.left, 0, band.right, Scale(2)};
  if (!::IntersectRect(&rule, &rule, &band)) return;
  ::SetDCBrushColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
  ::FillRect(dc, &rule, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

// ---- Form

void Form::CreateForm(const Args& args) {
  font_ = Font(args.font);
  centred_ = args.centred;
  SetDefaultFont(font_.Get());
  RECT outer = ScaledRect(args.bounds);
  if (args.clientSize) ::AdjustWindowRectEx(&outer, args.style, FALSE, args.exStyle);
  if (args.centred) {
    RECT work;
    // Without a work area (the call can fail), centre on the primary screen.
    if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
      work = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    const int w = outer.right - outer.left, h = outer.bottom - outer.top;
    outer.left = work.left + ((work.right - work.left) - w) / 2;
    outer.top = work.top + ((work.bottom - work.top) - h) / 2;
    outer.right = outer.left + w;
    outer.bottom = outer.top + h;
  }
  ClassArgs c;
  c.parent = args.owner;
  c.text = args.caption;
  c.style = args.style | WS_CLIPCHILDREN;
  c.exStyle = args.exStyle | WS_EX_CONTROLPARENT;
  c.icon = args.icon;
  c.topLevel = true;
  c.screenRect = outer;
  CreateContainer(c);
}

void Form::MakeRoomForCaptions() {
  int needed = FitCaptions();
  // An aligned panel is as wide as the form: what its controls need, the form needs.
  for (HWND child = ::GetWindow(Handle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    auto* panel = dynamic_cast<Container*>(FromHandle(child));
    if (panel && panel->align != GraphicControl::Align::None) needed = std::max(needed, panel->FitCaptions());
  }
  RECT client, outer;
  ::GetClientRect(Handle(), &client);
  if (needed <= client.right || !::GetWindowRect(Handle(), &outer)) return;
  const int grow = needed - client.right;
  const int left = outer.left - (centred_ ? grow / 2 : 0);
  ::SetWindowPos(Handle(), nullptr, left, outer.top, outer.right - outer.left + grow, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::RepaintAll() {
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void Form::Show(int showCommand) {
  ::ShowWindow(Handle(), showCommand);
  ::UpdateWindow(Handle());
}

// Posted, not sent: the caller is usually a click handler of one of the window's own controls, and the
// window must not be destroyed under a procedure that is still running.
void Form::Close() { ::PostMessageA(Handle(), WM_CLOSE, 0, 0); }

int Form::ShowModal() {
  const HWND owner = ::GetWindow(Handle(), GW_OWNER);
  const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
  if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
  modal_ = true;
  modalResult_ = mrNone;
  ::ShowWindow(Handle(), SW_SHOWNORMAL);
  ::SetForegroundWindow(Handle());
  Application().RunModalLoop([this] { return modalResult_ != mrNone; });
  modal_ = false;
  // Enable the owner before hiding, so that activation goes back to it and not to another program.
  if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
  ::ShowWindow(Handle(), SW_HIDE);
  if (owner) ::SetActiveWindow(owner);
  return modalResult_ == mrNone ? mrCancel : modalResult_;
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      if (onCloseQuery && !onCloseQuery()) return 0;
      if (modal_) {
        modalResult_ = mrCancel;
        return 0;
      }
      if (this == Application().MainForm()) {
        ::DestroyWindow(Handle());
      } else {
        ::ShowWindow(Handle(), SW_HIDE);
      }
      return 0;
    case WM_DESTROY:
      if (this == Application().MainForm()) ::PostQuitMessage(0);
      break;
    case WM_ACTIVATE:
      // Keep the keyboard focus where the user left it when the window is deactivated and reactivated.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(Handle(), focus)) lastFocus_ = focus;
      } else if (lastFocus_ && ::IsWindow(lastFocus_) && ::IsWindowEnabled(lastFocus_)) {
        ::SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETHIGHCONTRAST) RepaintAll();
      break;
    case WM_SYSCOLORCHANGE: {
      // Only top-level windows hear of it; the system's controls keep colours of their own and must be told.
      MSG forwarded{};
      forwarded.message = msg;
      forwarded.wParam = wParam;
      forwarded.lParam = lParam;
      ::EnumChildWindows(Handle(), &SendToWindow, reinterpret_cast<LPARAM>(&forwarded));
      RepaintAll();
      break;
    }
    case DM_GETDEFID:
      return defaultId_ ? MAKELRESULT(defaultId_, DC_HASDEFID) : 0;
    case WM_COMMAND:
      // Escape in a modal form closes it like the close box; Enter presses the default button.
      if (lParam == 0 && LOWORD(wParam) == IDCANCEL && modal_) {
        ::PostMessageA(Handle(), WM_CLOSE, 0, 0);
        return 0;
      }
      if (lParam == 0 && LOWORD(wParam) == IDOK && defaultId_) {
        if (HWND button = ::GetDlgItem(Handle(), defaultId_)) {
          if (::IsWindowEnabled(button)) ::SendMessageA(button, BM_CLICK, 0, 0);
        }
        return 0;
      }
      break;
    default:
      break;
  }
  return Container::HandleMessage(msg, wParam, lParam);
}

}  // namespace tk
