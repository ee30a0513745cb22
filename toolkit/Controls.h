// Controls over the system's own window classes, so that keyboard use, screen readers and UI automation
// work as they do everywhere else: buttons, check boxes, the log memo and the progress bar.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "toolkit/Handles.h"
#include "toolkit/Window.h"

namespace tk {

// A push button, optionally with a glyph: a bitmap of two 16 x 16 frames side by side (normal, disabled)
// whose magenta pixels are transparent.
class Button : public Control {
 public:
  struct Args {
    HWND parent = nullptr;
    Bounds bounds;
    std::string caption;
    int glyphResource = 0;
    bool isDefault = false;
    int id = 0;
  };
  void Create(const Args& args);
  void Click() { ::SendMessageA(Handle(), BM_CLICK, 0, 0); }
  bool OnCommand(WORD code) override;

  std::function<void()> onClick;

 private:
  ImageListHandle glyphs_;
};

class CheckBox : public Control {
 public:
  struct Args {
    HWND parent = nullptr;
    Bounds bounds;
    std::string caption;
    bool checked = false;
  };
  void Create(const Args& args);
  bool Checked() const;
  void SetChecked(bool checked);
};

// The multi-line log. Lines are separated by CR LF; adding a line or appending to the last one costs the
// same whatever the log's length.
class Memo : public Control {
 public:
  struct Args {
    HWND parent = nullptr;
    Bounds bounds;
    TColor color = core::SystemColorRef(COLOR_WINDOW);
    TColor textColor = core::SystemColorRef(COLOR_WINDOWTEXT);
    bool visible = true;
  };
  void Create(const Args& args);

  void Clear();
  void AddLine(const std::string& line);
  std::string LastLine() const;
  void AppendToLastLine(const std::string& text);
  int LineCount() const { return lines_; }

  HBRUSH OnCtlColor(HDC dc) override;

 private:
  void AppendRaw(const std::string& text);

  GdiObject<HBRUSH> brush_;
  COLORREF textColor_ = 0;
  COLORREF backColor_ = 0;
  int lines_ = 0;
};

// A progress bar with a 32-bit range.
class ProgressBar : public Control {
 public:
  void Create(const Args& args);
  void SetMax(int max);
  void SetPosition(int position);
  int Max() const;
  int Position() const;
};

}  // namespace tk
