// Pixels for the tests that look at them: a canvas in memory, and a copy of what a window shows.
#include "tests/support/Capture.h"

#include <stdexcept>

namespace testsupport {

namespace {

// What a canvas holds before anything is copied onto it: no window paints in this colour.
constexpr COLORREF kNotCopied = RGB(1, 2, 3);

// The screen in the window's client coordinates.
RECT ScreenInClient(HWND window) {
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::OffsetRect(&screen, -origin.x, -origin.y);
  return screen;
}

RECT ClientArea(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  return client;
}

}  // namespace

Canvas::Canvas(int width, int height, COLORREF fill)
    : width_(width), height_(height), dc_(::CreateCompatibleDC(nullptr)) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row y starts at y * width
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  if (dc_) bitmap_.Reset(::CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dc_ || !bitmap_ || !bits) throw std::runtime_error("cannot create a DIB section");
  bits_ = static_cast<std::uint32_t*>(bits);
  selection_.emplace(dc_.Get(), bitmap_.Get());
  Fill(fill);
}

void Canvas::Fill(COLORREF colour) {
  ::GdiFlush();  // GDI may still be drawing into the bits
  const std::uint32_t value = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  for (int i = 0; i < width_ * height_; ++i) bits_[i] = value;
}

COLORREF Canvas::Pixel(int x, int y) const {
  ::GdiFlush();
  const std::uint32_t v = bits_[y * width_ + x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

ClientCapture::ClientCapture(HWND window) : ClientCapture(window, ClientArea(window)) {}

ClientCapture::ClientCapture(HWND window, const RECT& area, CaptureFrom from) {
  const RECT screen = ScreenInClient(window);
  ::IntersectRect(&onScreen_, &area, &screen);
  area_ = from == CaptureFrom::kScreen ? onScreen_ : area;
  const int width = area_.right - area_.left;
  const int height = area_.bottom - area_.top;
  if (width <= 0 || height <= 0) return;
  canvas_ = std::make_unique<Canvas>(width, height, kNotCopied);
  if (from == CaptureFrom::kScreen) {
    const platform::WindowDC dc(nullptr);
    ok_ = dc.Get() && ::BitBlt(canvas_->Dc(), 0, 0, width, height, dc.Get(), area_.left - screen.left,
                               area_.top - screen.top, SRCCOPY);
  } else {
    const platform::WindowDC dc(window);
    ok_ = dc.Get() && ::BitBlt(canvas_->Dc(), 0, 0, width, height, dc.Get(), area_.left, area_.top, SRCCOPY);
  }
}

}  // namespace testsupport
