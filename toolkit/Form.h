// Top-level windows: the main window and dialogs, modal or not, with dialog keyboard handling.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "toolkit/Container.h"
#include "toolkit/Font.h"

namespace tk {

class Form : public Container {
 public:
  Form* AsForm() override { return this; }
  enum ModalResult { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL };
  struct CreateArgs {
    Container* parent = nullptr;  // the owner: the form stays above it, and a modal form disables it
    std::string text;             // the caption
    Bounds bounds;                // outer size in design pixels; left/top used unless centred
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    bool clientSize = false;      // bounds give the client area rather than the outer window
    bool centred = false;
    HICON icon = nullptr;
    Font::Spec font;              // the font of the controls created in it
    bool endsProgram = false;     // closing it destroys it and ends the message loop (else it is hidden)
  };
  // Subclasses build the form and its controls in their constructor, this first.
  void Create(const CreateArgs& args);

  // Fits the captions of the form and of its aligned panels (Container::FitCaptions) and widens the form
  // when they need more room; a centred form stays centred.
  void MakeRoomForCaptions();

  void Show(int showCommand = SW_SHOWNORMAL);
  // Paints now whatever waits to be painted, in the form and its controls. A close that is posted is taken
  // before any paint: a form that closes by itself calls this first, so that its last state is seen.
  void PaintWaiting();
  // Asks the window to close, as its close box would, once the current message is handled.
  void Close();
  int ShowModal();
  void SetModalResult(int result) { modalResult_ = result; }
  void SetDefaultButton(int controlId) { defaultId_ = controlId; }

  // Called on a close request; returning false keeps the window open.
  std::function<bool()> onCloseQuery;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Every part of the window painted anew: the frame, the client area and every control.
  void RepaintAll();

  Font font_;
  bool centred_ = false;
  bool endsProgram_ = false;
  bool modal_ = false;
  int modalResult_ = mrNone;
  int defaultId_ = 0;
  HWND lastFocus_ = nullptr;
};

// Paints the windows named again, with what they hold: their frames (a log's edge and scroll bars) and
// children (a panel's buttons) too; hidden ones are left alone.
void Repaint(std::initializer_list<const Window*> windows);

// Changes made to a form's controls while this lives reach the screen together when it goes, in one
// repaint of the controls named (with what they hold; none named: the caller repaints them later with
// Repaint). Each visible change (a control shown, enabled,
// given text) otherwise goes to the screen on its own, and under Wine each costs a push of the window's
// picture to the display. Only the controls named are painted again: name every one that changes.
class PaintBatch {
 public:
  PaintBatch(Form& form, std::initializer_list<const Window*> changed);
  ~PaintBatch();
  PaintBatch(const PaintBatch&) = delete;
  PaintBatch& operator=(const PaintBatch&) = delete;

 private:
  Form& form_;
  std::vector<const Window*> changed_;
  bool held_;
};

}  // namespace tk
