// The application object: title, forms, the message loop and the top-level error report.
#include "toolkit/Application.h"

#include <commctrl.h>

#include "core/PathText.h"
#include "platform/Module.h"
#include "toolkit/Form.h"

namespace tk {

TApplication& Application() {
  static TApplication application;
  return application;
}

void TApplication::Initialize(const std::string& windowClass, const std::string& logClass) {
  windowClass_ = windowClass;
  logClass_ = logClass;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  title_ = core::FileNameWithoutExtension(platform::ModuleFileName());
}

void TApplication::DestroyForms() {
  // Owned windows first: the last created goes first.
  while (!forms_.empty()) forms_.pop_back();
  mainForm_ = nullptr;
}

void TApplication::Dispatch(MSG& msg) {
  // Our forms behave like dialogs for the keyboard: Tab, arrow keys, mnemonics, Enter and Escape.
  const HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  Window* form = root ? Window::FromHandle(root) : nullptr;
  if (form && form->AsForm() && ::IsDialogMessageA(root, &msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
}

void TApplication::Run() {
  MSG msg;
  while (!terminated_) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    Dispatch(msg);
  }
  terminated_ = true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
  }
}

void TApplication::RunModalLoop(const std::function<bool()>& done) {
  MSG msg;
  while (!done()) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // Keep the quit request for the main loop.
      terminated_ = true;
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (got == -1) return;
    Dispatch(msg);
  }
}

void TApplication::HandleException(const std::string& text) {
  if (onException) {
    onException(text);
  } else {
    ShowMessage(text);
  }
}

HWND TApplication::BoxOwner() const {
  const HWND active = ::GetActiveWindow();
  return active || !mainForm_ ? active : mainForm_->Handle();
}

bool TApplication::AskYesNo(const std::string& text) {
  return ::MessageBoxA(BoxOwner(), text.c_str(), title_.c_str(), MB_YESNO) == IDYES;
}

void TApplication::ShowMessage(const std::string& text) {
  ::MessageBoxA(BoxOwner(), text.c_str(), title_.c_str(), MB_OK);
}

}  // namespace tk
