// The HWND owner every windowed control derives from, and the base of controls over the system's classes.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/Display.h"

namespace tk {

class Container;
class Form;

// Where a control sits in its container: at its design place, along the bottom (full width, its own
// height), or over whatever the bottom-aligned ones leave.
enum class Align { None, Bottom, Client };

// What a control tells the layout about its caption at the system's font and DPI (see
// Container::FitCaptions).
struct WidthNeed {
  bool sizedToCaption = false;  // it takes the size of its caption: laid out, it had no width
  int needed = 0;               // the width its caption needs; 0: it keeps the width it has
};

// Owns one HWND and finds its object again from the handle (GWLP_USERDATA).
class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }
  static Window* FromHandle(HWND hwnd);
  // The container whose child window this is; nullptr for a top-level window.
  Container* Parent() const;
  // This window as a container or a form, or nullptr (the Windows builds have no run-time type
  // information: see CMakeLists.txt).
  virtual Container* AsContainer() { return nullptr; }
  virtual Form* AsForm() { return nullptr; }

  // The control's text, enabled state and visibility. A control made of several windows overrides them,
  // so that they act on all of its windows whoever asks.
  virtual std::string Text() const;
  virtual void SetText(const std::string& text);
  virtual bool Enabled() const;
  virtual void SetEnabled(bool enabled);
  virtual bool Visible() const;
  virtual void SetVisible(bool visible);

  void SetFocus();
  void SetFont(HFONT font);

  Align GetAlign() const { return align_; }
  // Aligns the window in its container, which lays it out again.
  void SetAlign(Align align);

  virtual WidthNeed CaptionNeed() const { return {}; }

  // Notifications that the parent hands back to the control that sent them.
  virtual bool OnCommand(WORD /*code*/) { return false; }
  virtual HBRUSH OnCtlColor(HDC /*dc*/) { return nullptr; }

 protected:
  void Adopt(HWND hwnd);  // takes ownership and links the handle to this object
  void Detach();          // forgets the handle (the window is gone or going)
  void Destroy();

  // The window procedure of our own classes. The window is created with its object as the creation
  // parameter, which links the two at WM_NCCREATE, so that every later message, the creation messages
  // included, reaches HandleMessage. No exception unwinds through the system's code: the application's
  // handler reports it, and the message loop goes on with the window as the handler left it.
  static LRESULT CALLBACK OwnClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Registers one of our own classes with that procedure and the arrow cursor (throws when the system
  // refuses). No CS_HREDRAW/VREDRAW: only newly exposed parts repaint on resize.
  static ATOM RegisterOwnClass(const std::string& name);

 private:
  HWND hwnd_ = nullptr;
  Align align_ = Align::None;
};

// A child window of one of the system's control classes (BUTTON, EDIT, ...). Each control says in its
// Create which class and styles it is made of.
class Control : public Window {
 protected:
  struct SystemClassArgs {
    Container* parent = nullptr;
    Bounds bounds;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;  // control id, for the default button of a form
    bool visible = true;
  };
  // Creates the window with the parent's font.
  void CreateControl(const char* className, const SystemClassArgs& args);
};

}  // namespace tk
