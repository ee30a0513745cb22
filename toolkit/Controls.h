// Controls over the system's own window classes, so that keyboard use, screen readers and UI automation
// work as they do everywhere else: buttons, check boxes, the log memo and the progress bar.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "platform/Handles.h"
#include "toolkit/Container.h"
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

// A control that holds back changes and applies them at display rate: under Wine every change that
// reaches the screen costs more than copying a small file (a scroll bar redraw alone costs milliseconds),
// so a burst of changes should reach the window as one. Held-back changes are applied by a one-shot timer
// of the control, at least minInterval apart and further apart when applying them proves costly (they
// take at most a small share of the time). Every other message that reaches the control - a paint, or a
// read from this program or another one - applies them first, so whoever looks sees the current state
// and the order of changes is kept.
class DeferredControl : public Control {
 public:
  DeferredControl() = default;
  ~DeferredControl() override;

  // Applies what was held back now.
  void Flush();

 protected:
  // Routes the control's messages through Flush; call once the control exists.
  void HoldBackChanges(DWORD minIntervalMs, DWORD maxIntervalMs);
  // Call after holding back a change: makes sure it is applied in time.
  void ScheduleFlush();
  virtual bool HasHeldBack() const = 0;
  virtual void ApplyHeldBack() = 0;

 private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR self);
  void Unhook();
  void CancelTimer();
  DWORD Interval() const;

  HWND hooked_ = nullptr;
  bool timerArmed_ = false;
  bool applying_ = false;
  bool measuringPaint_ = false;  // the paint after an application counts towards its cost
  DWORD lastApplied_ = 0;        // tick count
  double cost_ = 0;              // seconds the last application took, with its paint
  DWORD minInterval_ = 0;
  DWORD maxInterval_ = 0;
};

// The multi-line log. Lines are separated by CR LF; adding a line or appending to the last one costs the
// same whatever the log's length. New text is shown at display rate (see DeferredControl), so that
// thousands of lines a second reach the control in a few edits.
class Memo : public DeferredControl {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;
    TColor color = core::SystemColorRef(COLOR_WINDOW);
    TColor textColor = core::SystemColorRef(COLOR_WINDOWTEXT);
    bool visible = true;
  };
  void Create(const CreateArgs& args);

  void Clear();
  void AddLine(const std::string& line);
  std::string LastLine() const;
  void AppendToLastLine(const std::string& text);
  int LineCount() const { return lines_; }

  HBRUSH OnCtlColor(HDC dc) override;

 private:
  bool HasHeldBack() const override { return !pending_.empty(); }
  void ApplyHeldBack() override;

  platform::GdiObject<HBRUSH> brush_;
  COLORREF textColor_ = 0;
  COLORREF backColor_ = 0;
  int lines_ = 0;
  std::string pending_;  // text added since the last flush, appended to the control's text as it stands
};

// A progress bar with a 32-bit range. A new position is shown at display rate (see DeferredControl).
class ProgressBar : public DeferredControl {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;
  };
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
