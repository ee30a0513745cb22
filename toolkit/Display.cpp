// The screen as the controls see it: design pixels scaled to the system DPI, colours, high contrast.
#include "toolkit/Display.h"

#include <cstdint>

#include "platform/Handles.h"

namespace tk {

namespace {

// Turns design units into what Windows draws with: pixels, RGB values and the contrast state. The
// DPI is read once per process, whereas system colours are looked up on each call, and so is the
// contrast setting until an override replaces the query.
std::optional<bool> highContrastOverride;

}  // namespace

int ScreenDpi() {
  static const int dpi = [] {
    platform::WindowDC screen(nullptr);
    const int value = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    return value > 0 ? value : 96;
  }();
  return dpi;
}

int Scale(int designPixels) { return ::MulDiv(designPixels, ScreenDpi(), 96); }

// Width is scaled apart from left, so equal widths stay equal anywhere: at 144 DPI, left 1 and
// width 1 give 2 to 4, though Scale(2) is 3.
RECT ScaledRect(const Bounds& b) {
  const int left = Scale(b.left), top = Scale(b.top);
  return RECT{left, top, left + Scale(b.width), top + Scale(b.height)};
}

COLORREF ColorToRGB(TColor color) {
  if (core::IsSystemColor(color)) return ::GetSysColor(core::SystemColorIndex(color));
  return static_cast<COLORREF>(static_cast<std::uint32_t>(color) & 0x00FFFFFFu);
}

bool HighContrast() {
  if (highContrastOverride) return *highContrastOverride;
  HIGHCONTRASTA setting{};
  setting.cbSize = sizeof(setting);
  return ::SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(setting), &setting, 0) &&
         (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void OverrideHighContrast(std::optional<bool> on) { highContrastOverride = on; }

}  // namespace tk
