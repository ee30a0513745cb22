// Test support for captions at the system's font and DPI: whether a control draws its caption whole,
// measured in pixels, and whether two controls of a container cover one another.
#pragma once

#include <windows.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Capture.h"

namespace testsupport {

// The columns a drawing touches: first to last; first is -1 when it touched none.
struct InkSpan {
  int first = -1, last = -1;
  int Width() const { return first < 0 ? 0 : last - first + 1; }
};

// The columns where two canvases of one size differ.
inline InkSpan Differences(const Canvas& one, const Canvas& other) {
  InkSpan span;
  for (int x = 0; x < one.Width(); ++x)
    for (int y = 0; y < one.Height(); ++y)
      if (one.Pixel(x, y) != other.Pixel(x, y)) {
        if (span.first < 0) span.first = x;
        span.last = x;
        break;
      }
  return span;
}

inline std::string WindowText(HWND window) {
  char text[512] = {};
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

// What the control draws of itself (WM_PRINTCLIENT), on a canvas of its client size.
inline std::unique_ptr<Canvas> Drawn(HWND control) {
  RECT client{};
  ::GetClientRect(control, &client);
  auto canvas = std::make_unique<Canvas>(client.right, client.bottom, RGB(255, 0, 255));
  ::SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->Dc()), PRF_CLIENT | PRF_ERASEBKGND);
  return canvas;
}

// Where the control draws its caption: the columns that change when the caption's characters become
// blanks (taking the caption away altogether would move a check box's mark).
inline InkSpan CaptionInk(HWND control) {
  const std::string caption = WindowText(control);
  std::string blanks = caption;
  for (char& c : blanks) c = c == '&' ? c : ' ';
  const auto with = Drawn(control);
  ::SetWindowTextA(control, blanks.c_str());
  const auto without = Drawn(control);
  ::SetWindowTextA(control, caption.c_str());
  return Differences(*with, *without);
}

// How wide the caption is when nothing is in its way: drawn in the control's font on a wide canvas.
inline InkSpan FreeInk(HWND control) {
  const std::string caption = WindowText(control);
  const auto font = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
  Canvas blank(2000, 100, RGB(255, 255, 255));
  Canvas text(2000, 100, RGB(255, 255, 255));
  const HGDIOBJ old = ::SelectObject(text.Dc(), font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetTextColor(text.Dc(), RGB(0, 0, 0));
  ::SetBkMode(text.Dc(), TRANSPARENT);
  RECT box{10, 10, 2000, 100};
  // The mnemonic's underline is left out: a control shows it only after the Alt key.
  ::DrawTextA(text.Dc(), caption.c_str(), -1, &box, DT_SINGLELINE | DT_HIDEPREFIX);
  ::SelectObject(text.Dc(), old);
  return Differences(text, blank);
}

// Empty when the control draws its caption whole; else what is missing.
inline std::string CaptionCut(HWND control) {
  const InkSpan drawn = CaptionInk(control);
  const InkSpan whole = FreeInk(control);
  if (drawn.Width() >= whole.Width()) return "";
  RECT client{};
  ::GetClientRect(control, &client);
  std::ostringstream s;
  s << "\"" << WindowText(control) << "\" is drawn " << drawn.Width() << " pixels wide (columns " << drawn.first
    << " to " << drawn.last << " of " << client.right << "), whole it is " << whole.Width();
  return s.str();
}

inline std::string RectText(const RECT& r) {
  std::ostringstream s;
  s << "(" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
  return s.str();
}

// A window's rectangle in its parent's client coordinates.
inline RECT RectInParent(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace testsupport
