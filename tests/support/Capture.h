// Pixels for the tests that look at them: a canvas in memory, and a copy of what a window shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Handles.h"

namespace testsupport {

// A width x height 32-bit top-down DIB section selected into a memory DC, every pixel `fill` at first.
// Pixels are read from the bits: exact colours whatever the screen's depth, and no GDI call per pixel.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill);  // throws std::runtime_error when GDI refuses
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC Dc() const { return dc_.Get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Fill(COLORREF colour);
  // The colour at (x, y), 0 <= x < Width(), 0 <= y < Height().
  COLORREF Pixel(int x, int y) const;

 private:
  int width_;
  int height_;
  platform::MemoryDC dc_;
  platform::GdiObject<HBITMAP> bitmap_;
  std::optional<platform::SelectObjectScope> selection_;  // declared last: put back before the bitmap goes
  std::uint32_t* bits_ = nullptr;
};

// Where a capture copies from.
enum class CaptureFrom {
  kWindow,  // the window's own DC: what the window holds, also where it reaches past the screen's edge
  kScreen,  // the screen: what shows there, whichever window it belongs to; only the part on the screen
};

// A copy of what a window shows in a rectangle of its client area, read back in client coordinates.
class ClientCapture {
 public:
  ClientCapture(HWND window, const RECT& area, CaptureFrom from = CaptureFrom::kWindow);
  explicit ClientCapture(HWND window);  // the whole client area, from the window

  // False when nothing was copied: the area lies off the screen (kScreen) or the copy failed.
  bool Ok() const { return ok_; }
  // The rectangle copied, in client coordinates: the area, or with kScreen its part on the screen.
  const RECT& Area() const { return area_; }
  // The part of the area on the screen now, in client coordinates; what a window holds beyond the screen's
  // edge is never painted anew.
  const RECT& OnScreen() const { return onScreen_; }
  // The colour at a client point inside Area().
  COLORREF Pixel(int x, int y) const { return canvas_->Pixel(x - area_.left, y - area_.top); }
  // The copy itself, Area()'s top-left corner at (0, 0); only when Ok().
  const Canvas& Pixels() const { return *canvas_; }

 private:
  RECT area_{};
  RECT onScreen_{};
  std::unique_ptr<Canvas> canvas_;
  bool ok_ = false;
};

}  // namespace testsupport
