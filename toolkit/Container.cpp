// Windows of our own class that hold controls: they paint their windowless controls, hand notifications
// back to the child controls and lay out the aligned ones; the panel is the child one.
#include "toolkit/Container.h"

#include <algorithm>
#include <memory>

#include "core/CaptionFit.h"
#include "core/Error.h"
#include "platform/Handles.h"
#include "toolkit/Application.h"

namespace tk {

namespace {

// Between a control that grew and one it pushed along, in design pixels.
constexpr int kCaptionSpacing = 8;

// Whether a person could click the control now: it and every window it stands in are enabled (a modal
// box disables its owner, not the owner's controls).
bool Clickable(HWND control) {
  for (HWND window = control; window; window = ::GetParent(window)) {
    if (!::IsWindowEnabled(window)) return false;
    if (!(::GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD)) break;
  }
  return true;
}

}  // namespace

ATOM Container::RegisterClassOnce() {
  // Registered once, under the name the application gave before its first window.
  static const ATOM atom = RegisterOwnClass(Application().WindowClass());
  return atom;
}

void Container::CreateContainer(const ClassArgs& args) {
  const RECT& r = args.rect;
  const HWND hwnd = ::CreateWindowExA(args.exStyle, MAKEINTATOM(RegisterClassOnce()), args.text.c_str(), args.style, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, args.parent ? args.parent->Handle() : nullptr,
                                      nullptr, ::GetModuleHandleA(nullptr), static_cast<Window*>(this));
  if (!hwnd) throw core::Error("Cannot create a window.");
  if (args.icon) {
    ::SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(args.icon));
    ::SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(args.icon));
  }
}

LRESULT Container::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(Handle(), msg, wParam, lParam);
}

LRESULT Container::Reflect(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = false;
  switch (msg) {
    case WM_COMMAND:
      if (lParam) {
        const HWND control = reinterpret_cast<HWND>(lParam);
        // A click that nobody could make still arrives when it is posted: Wine's button runs a BM_CLICK
        // posted to it while disabled, and any program may post the notification itself. It does nothing.
        if (HIWORD(wParam) == BN_CLICKED && !Clickable(control)) {
          *handled = true;
          return 0;
        }
        if (Window* child = FromHandle(control)) *handled = child->OnCommand(HIWORD(wParam));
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
      platform::PaintDC dc(Handle());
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
  platform::MemoryDC buffer(::CreateCompatibleDC(target));
  platform::GdiObject<HBITMAP> bitmap(
      ::CreateCompatibleBitmap(target, width, std::min<int>(kBandRows, area.bottom - area.top)));
  std::unique_ptr<platform::SelectObjectScope> selected;
  if (buffer && bitmap) selected = std::make_unique<platform::SelectObjectScope>(buffer.Get(), bitmap.Get());
  for (int top = area.top; top < area.bottom; top += kBandRows) {
    const RECT band{area.left, top, area.right, std::min<int>(top + kBandRows, area.bottom)};
    HDC dc = selected ? buffer.Get() : target;
    if (selected) ::SetViewportOrgEx(dc, -band.left, -band.top, nullptr);
    PaintBackground(dc, band);
    for (GraphicControl* g : graphics_) {
      RECT overlap;
      const RECT box = g->PaintRect();
      if (!g->Visible() || !::IntersectRect(&overlap, &box, &band)) continue;
      platform::SavedDCState state(dc);
      ::IntersectClipRect(dc, overlap.left, overlap.top, overlap.right, overlap.bottom);
      platform::SelectObjectScope font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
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

void Container::Realign() {
  if (!Handle()) return;
  RECT free;
  ::GetClientRect(Handle(), &free);
  // Bottom-aligned windows first, each taking its height off the free area; client-aligned controls
  // then fill what is left.
  for (HWND child = ::GetWindow(Handle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const Window* window = FromHandle(child);
    if (!window || window->GetAlign() != Align::Bottom) continue;
    RECT r;
    ::GetWindowRect(child, &r);
    const int height = r.bottom - r.top;
    free.bottom -= height;
    ::SetWindowPos(child, nullptr, free.left, free.bottom, free.right - free.left, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (GraphicControl* g : graphics_) {
    if (g->GetAlign() == Align::Client) g->SetBoundsRect(free);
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
    if (g->GetAlign() != Align::None || !g->Visible()) continue;
    add(g->BoundsRect(), g->CaptionNeed());
    graphics.push_back(g);
    windows.push_back(nullptr);
  }
  for (HWND child = ::GetWindow(Handle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const Window* window = FromHandle(child);
    if (window && window->GetAlign() != Align::None) continue;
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

void Panel::Create(const CreateArgs& args) {
  ClassArgs c;
  c.parent = args.parent;
  c.rect = ScaledRect(args.bounds);
  c.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  c.exStyle = WS_EX_CONTROLPARENT;  // Tab and mnemonics reach the controls inside
  SetColor(args.color);
  if (args.parent) SetDefaultFont(args.parent->FontHandle());
  CreateContainer(c);
  if (args.align != Align::None) SetAlign(args.align);
}

void Panel::PaintBackground(HDC dc, const RECT& band) {
  Container::PaintBackground(dc, band);
  if (!HighContrast()) return;
  RECT rule{band.left, 0, band.right, Scale(2)};
  if (!::IntersectRect(&rule, &rule, &band)) return;
  ::SetDCBrushColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
  ::FillRect(dc, &rule, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

}  // namespace tk
