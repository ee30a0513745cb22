// Top-level windows: the main window and dialogs, modal or not, with dialog keyboard handling.
#include "toolkit/Form.h"

#include <algorithm>

#include "toolkit/Application.h"

namespace tk {

namespace {

// EnumChildWindows callback: sends the window the message that message points to.
BOOL CALLBACK SendToWindow(HWND window, LPARAM message) {
  const MSG& m = *reinterpret_cast<const MSG*>(message);
  ::SendMessageA(window, m.message, m.wParam, m.lParam);
  return TRUE;
}

}  // namespace

void Form::Create(const CreateArgs& args) {
  font_ = Font(args.font);
  centred_ = args.centred;
  endsProgram_ = args.endsProgram;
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
  c.parent = args.parent;
  c.text = args.text;
  c.style = args.style | WS_CLIPCHILDREN;
  c.exStyle = args.exStyle | WS_EX_CONTROLPARENT;
  c.icon = args.icon;
  c.rect = outer;
  CreateContainer(c);
}

void Form::MakeRoomForCaptions() {
  int needed = FitCaptions();
  // An aligned panel is as wide as the form: what its controls need, the form needs.
  for (HWND child = ::GetWindow(Handle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    Window* window = FromHandle(child);
    Container* panel = window ? window->AsContainer() : nullptr;
    if (panel && panel->GetAlign() != Align::None) needed = std::max(needed, panel->FitCaptions());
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

void Form::PaintWaiting() { ::RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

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
      if (endsProgram_) {
        ::DestroyWindow(Handle());
      } else {
        ::ShowWindow(Handle(), SW_HIDE);
      }
      return 0;
    case WM_DESTROY:
      if (endsProgram_) ::PostQuitMessage(0);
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

PaintBatch::PaintBatch(Form& form, std::initializer_list<const Window*> changed)
    : form_(form), changed_(changed), held_(::IsWindowVisible(form.Handle()) != FALSE) {
  // Only a window on screen: turning drawing back on makes a window visible.
  if (held_) ::SendMessageA(form_.Handle(), WM_SETREDRAW, FALSE, 0);
}

void Repaint(std::initializer_list<const Window*> windows) {
  for (const Window* window : windows) {
    if (::IsWindowVisible(window->Handle())) {
      ::RedrawWindow(window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
  }
}

PaintBatch::~PaintBatch() {
  if (!held_) return;
  ::SendMessageA(form_.Handle(), WM_SETREDRAW, TRUE, 0);
  // What changed meanwhile was not recorded for painting: the named controls are painted again.
  for (const Window* window : changed_) Repaint({window});
}

}  // namespace tk
