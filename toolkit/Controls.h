// Controls over the system's own window classes, so that keyboard use, screen readers and UI automation
// work as they do everywhere else: buttons, check boxes, static texts and the progress bar.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "platform/Handles.h"
#include "toolkit/Container.h"
#include "toolkit/DisplayRate.h"
#include "toolkit/Font.h"
#include "toolkit/Window.h"

namespace tk {

// The button glyphs' image lists (the common controls' own kind of handle).
struct ImageListTraits {
  using Type = HIMAGELIST;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::ImageList_Destroy(h); }
};
using ImageListHandle = platform::ScopedHandle<ImageListTraits>;

// A push button, optionally with a glyph: a bitmap of two 16 x 16 frames side by side (normal, disabled)
// whose magenta pixels are transparent.
class Button : public Control {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;
    std::string text;
    int glyphResource = 0;   // the bitmap resource of the glyph; 0: none
    bool isDefault = false;  // drawn as the default button (Enter presses it: see Form::SetDefaultButton)
    int id = 0;              // control id, for Form::SetDefaultButton
  };
  void Create(const CreateArgs& args);
  void Click() { ::SendMessageA(Handle(), BM_CLICK, 0, 0); }
  bool OnCommand(WORD code) override;
  WidthNeed CaptionNeed() const override;

  std::function<void()> onClick;

 private:
  ImageListHandle glyphs_;
};

class CheckBox : public Control {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;
    std::string text;
    bool checked = false;
  };
  void Create(const CreateArgs& args);
  bool Checked() const;
  void SetChecked(bool checked);
  WidthNeed CaptionNeed() const override;
  HBRUSH OnCtlColor(HDC dc) override;
};

// A text label that is a window of its own (the system's STATIC class), for what the accessibility layer
// must find: a field, list or bar without a caption of its own is named after the static text just before
// it in the z-order, even one that is never shown. Drawn in its colour over its parent's background.
class StaticText : public Control {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;  // with a width of 0 the label takes the size of its text
    std::string text;
    TColor color = core::SystemColorRef(COLOR_WINDOWTEXT);
    bool visible = true;
  };
  void Create(const CreateArgs& args);
  HBRUSH OnCtlColor(HDC dc) override;
  WidthNeed CaptionNeed() const override;

 private:
  TColor color_ = 0;
  bool sizedToText_ = false;
  platform::GdiObject<HBRUSH> brush_;  // the parent's background
  COLORREF brushColor_ = CLR_INVALID;
};

// A control over a system class that holds back changes and applies them at display rate (see
// DisplayRate). Held-back changes are applied by a one-shot timer of the control. Every other message that
// reaches the control - a paint, or a read from this program or another one - applies them first, so
// whoever looks sees the current state and the order of changes is kept.
class DeferredControl : public Control {
 public:
  DeferredControl(DWORD minIntervalMs, DWORD maxIntervalMs) : rate_(minIntervalMs, maxIntervalMs) {}
  ~DeferredControl() override;

  // Applies what was held back now.
  void Flush();

 protected:
  // Routes the control's messages through Flush; call once the control exists.
  void HoldBackChanges();
  // Call after holding back a change: makes sure it is applied in time.
  void ScheduleFlush();
  virtual bool HasHeldBack() const = 0;
  virtual void ApplyHeldBack() = 0;

 private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR self);
  void Unhook();
  void CancelTimer();

  DisplayRate rate_;
  HWND hooked_ = nullptr;
  bool timerArmed_ = false;
  bool applying_ = false;
  bool measuringPaint_ = false;  // the paint after an application counts towards its cost
};

// A progress bar with a 32-bit range. A new position is shown at display rate (see DeferredControl).
class ProgressBar : public DeferredControl {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;
  };
  ProgressBar();
  void Create(const CreateArgs& args);
  void SetMax(int max);
  void SetPosition(int position);
  int Max() const;
  int Position() const;

 private:
  bool HasHeldBack() const override { return positionPending_; }
  void ApplyHeldBack() override;

  bool positionPending_ = false;
  int pendingPosition_ = 0;
};

}  // namespace tk
