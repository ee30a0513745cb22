// The application object: title, forms, the message loop and the top-level error report.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tk {

class Form;

class TApplication {
 public:
  // Registers the common controls and takes the title from the program file's name. windowClass names the
  // window class of the forms and panels, logClass that of the log (tk::LogView), which automation tools
  // see: the application's own, given before the first window is made.
  void Initialize(const std::string& windowClass = "tkContainer", const std::string& logClass = "tkLog");

  const std::string& WindowClass() const { return windowClass_; }
  const std::string& LogClass() const { return logClass_; }
  const std::string& Title() const { return title_; }

  // Creates a form from args that lives until DestroyForms; the first one created is the main form, the
  // owner of message boxes that no active window owns.
  template <typename F, typename... Args>
  F* CreateForm(Args&&... args) {
    auto form = std::make_unique<F>(std::forward<Args>(args)...);
    F* raw = form.get();
    if (!mainForm_) mainForm_ = raw;
    forms_.push_back(std::move(form));
    return raw;
  }
  void DestroyForms();

  // Runs the message loop until a form that ends the program closes.
  void Run();
  // Handles every message already waiting, then returns (a quit request is kept for the main loop).
  void ProcessMessages();
  // Runs the loop until done() is true, for modal forms.
  void RunModalLoop(const std::function<bool()>& done);

  // The top-level report of an error that escaped an event handler: onException's, else a plain message box.
  void HandleException(const std::string& text);
  // The program's own report of such errors (its log file, no box when nobody is at the machine).
  std::function<void(const std::string& text)> onException;

  // A plain message box: the text, an OK button, no icon, the application's title as caption.
  void ShowMessage(const std::string& text);

  // A question with Yes and No (no icon, the application's title as caption); true for Yes.
  bool AskYesNo(const std::string& text);

 private:
  void Dispatch(MSG& msg);
  // A box belongs to the active window, else to the main form.
  HWND BoxOwner() const;

  std::string title_;
  std::string windowClass_ = "tkContainer";
  std::string logClass_ = "tkLog";
  std::vector<std::unique_ptr<Form>> forms_;
  Form* mainForm_ = nullptr;
  bool terminated_ = false;
};

TApplication& Application();

}  // namespace tk
