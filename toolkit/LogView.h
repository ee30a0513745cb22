// The run's log: a window of our own that holds its lines and draws only the ones on screen.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/LogLines.h"
#include "toolkit/Container.h"
#include "toolkit/DisplayRate.h"
#include "toolkit/Window.h"

namespace tk {

class LogAccessible;

// A log that a program writes at the end and a person reads as a list of lines. The lines live in the
// control (core::LogLines: about their own size), and a paint draws the dozen on screen, so the 20,000th
// line costs what the first did; new lines reach the screen at display rate (see DisplayRate). While
// lines arrive the view follows the end, unless the person has scrolled away from it: then it stays where
// they are until they come back to the end.
//
// A person scrolls with the scroll bars, the wheel and the keys (arrows, Page Up/Down, Home/End), selects
// lines with the mouse or Shift, and copies them with Ctrl+C or the context menu (Copy, Select all): the
// lines joined by CR LF, exactly as logged. Screen readers get the log as a list with a line per item
// (WM_GETOBJECT), named after the static text window just before it in the z-order, as the system names a
// list; other programs read the whole log with WM_GETTEXT, the lines joined by CR LF and no CR LF after
// the last, as a multi-line edit control answers.
class LogView : public Window {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;
    TColor color = core::SystemColorRef(COLOR_WINDOW);
    TColor textColor = core::SystemColorRef(COLOR_WINDOWTEXT);
    bool visible = true;
  };
  // The context menu's commands; a WM_COMMAND with one of them, sent to the log, does the same.
  enum Command : WORD { kCopy = 1, kSelectAll = 2 };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  LogView();
  ~LogView() override;
  void Create(const CreateArgs& args);

  // What the program does: lines added, the last one extended and read, everything cleared.
  void Clear();
  void AddLine(const std::string& line);
  void AppendToLastLine(const std::string& text);
  std::string LastLine() const;
  std::size_t LineCount() const { return lines_.Count(); }
  const core::LogLines& Lines() const { return lines_; }
  // Shows the lines added so far now, rather than at the next frame.
  void Flush();

  // What a person sees and chooses (what the keys, the mouse and the menu do, for tests and screen readers).
  struct Selection {
    std::size_t first = 0, count = 0;
  };
  Selection Selected() const;
  // The line with the keyboard focus, which a selection runs to; kNone when there is none.
  std::size_t Caret() const { return caret_; }
  std::size_t Anchor() const { return anchor_; }
  // Selects the lines from anchor to caret, either way round, and brings the caret into view; kNone as
  // the caret selects nothing. Lines past the end are cut to the last.
  void Select(std::size_t anchor, std::size_t caret);
  void SelectAll();
  std::string SelectedText() const;
  // Puts the selected text on the clipboard; false when nothing is selected or the clipboard refused.
  bool CopySelection() const;

  std::size_t TopLine() const { return top_; }
  int HorizontalOffset() const { return scrollX_; }
  // True while the view shows the end and so follows new lines.
  bool FollowsEnd() const { return following_; }
  // Scrolls as a person does: the view follows the end again once it shows the end.
  void ScrollTo(std::size_t top);
  // Whole lines the view shows at once (at least 1).
  int PageLines() const;
  // The line at a point of the client area (kNone below the last line), and where a line is drawn in the
  // client area, whether or not it is in view now.
  std::size_t LineAt(POINT client) const;
  RECT LineRect(std::size_t line) const;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static ATOM RegisterClassOnce();
  void ApplyFont(HFONT font);
  void Paint(HDC dc, const RECT& area);

  // New lines reach the view at display rate: measured, followed, shown in the scroll bars.
  void ScheduleShow();
  void ShowChanges();
  void MeasureNewLines();
  void UpdateScrollBars();
  void SetScrollBar(int bar, const SCROLLINFO& wanted);
  std::size_t MaxTop() const;
  int MaxScrollX() const;
  void ScrollXTo(int x);
  void EnsureVisible(std::size_t line);
  void SetCaret(std::size_t line, bool extend);
  void SelectionChanged(std::size_t previousCaret);

  void OnKeyDown(WPARAM key);
  void OnScroll(int bar, WORD code);
  void OnWheel(int delta, bool horizontal);
  void OnButtonDown(POINT at, bool extend, bool right);
  void OnDrag(POINT at);
  void OnContextMenu(POINT screen);
  void Execute(WORD command);
  LRESULT AnswerGetObject(WPARAM wParam, LPARAM lParam);

  core::LogLines lines_;
  HFONT font_ = nullptr;
  int lineHeight_ = 16;
  int charWidth_ = 6;
  int overhang_ = 0;             // what the font adds to a whole line (a synthesised bold or italic)
  std::vector<int> charWidths_;  // of every byte value; empty: lines are measured by the system
  bool framePending_ = false;    // shown, and its frame not painted since
  TColor color_ = 0;
  TColor textColor_ = 0;

  std::size_t top_ = 0;  // the first line in view
  int scrollX_ = 0;      // pixels scrolled to the right
  bool following_ = true;
  std::size_t anchor_ = kNone;  // where a selection starts; the caret is where it ends
  std::size_t caret_ = kNone;
  bool dragging_ = false;
  int wheelRest_ = 0, hwheelRest_ = 0;  // wheel movement not yet a whole line

  int widest_ = 0;            // the widest line measured, in pixels
  std::size_t measured_ = 0;  // lines before this one are measured; the last line is measured again
  DisplayRate rate_;
  bool showPending_ = false;     // a timer is set to show the lines added since
  bool measuringPaint_ = false;  // the paint after showing counts towards its cost

  LogAccessible* accessible_ = nullptr;  // what screen readers hold, made when first asked for
};

}  // namespace tk
