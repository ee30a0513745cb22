// The HWND owner every windowed control derives from, and the base of controls over the system's classes.
#include "toolkit/Window.h"

#include <algorithm>
#include <exception>

#include "core/Error.h"
#include "toolkit/Application.h"
#include "toolkit/Container.h"

namespace tk {

// ---- Window

Window::~Window() { Destroy(); }

Window* Window::FromHandle(HWND hwnd) {
  return hwnd ? reinterpret_cast<Window*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA)) : nullptr;
}

Container* Window::Parent() const {
  if (!hwnd_ || !(::GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_CHILD)) return nullptr;
  Window* parent = FromHandle(::GetParent(hwnd_));
  return parent ? parent->AsContainer() : nullptr;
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

LRESULT CALLBACK Window::OwnClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* created = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    if (created) created->Adopt(hwnd);
  }
  Window* self = FromHandle(hwnd);
  if (!self) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    self->Detach();
    return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  try {
    return self->HandleMessage(msg, wParam, lParam);
  } catch (const std::exception& e) {
    Application().HandleException(e.what());
  } catch (...) {
    Application().HandleException("Unexpected error.");
  }
  return 0;
}

ATOM Window::RegisterOwnClass(const std::string& name) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &Window::OwnClassProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name.c_str();
  const ATOM atom = ::RegisterClassExA(&wc);
  if (!atom) throw core::Error("Cannot register the window class " + name + ".");
  return atom;
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(hwnd_, msg, wParam, lParam);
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

void Window::SetAlign(Align align) {
  align_ = align;
  if (Container* parent = Parent()) parent->Realign();
}

// ---- Control

void Control::CreateControl(const char* className, const SystemClassArgs& args) {
  const RECT r = ScaledRect(args.bounds);
  const HWND parent = args.parent ? args.parent->Handle() : nullptr;
  const HWND hwnd = ::CreateWindowExA(args.exStyle, className, args.text.c_str(),
                                      WS_CHILD | (args.visible ? WS_VISIBLE : 0) | args.style, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, parent,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.id)),
                                      ::GetModuleHandleA(nullptr), nullptr);
  if (!hwnd) throw core::Error(std::string("Cannot create a control of class ") + className + ".");
  Adopt(hwnd);
  if (args.parent) SetFont(args.parent->FontHandle());
}

}  // namespace tk
