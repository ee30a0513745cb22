// The screen as the controls see it: design pixels scaled to the system DPI, colours, high contrast.
#pragma once

#include <windows.h>

#include <optional>

#include "core/Colors.h"

namespace tk {

// Layout is designed at 96 DPI and scaled to the system DPI (the process is system-DPI aware).
int ScreenDpi();
int Scale(int designPixels);

// A rectangle in design pixels: left, top, width, height.
struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
};
RECT ScaledRect(const Bounds& b);

// Colours as controls store them; system colours are resolved when drawn.
using core::TColor;
COLORREF ColorToRGB(TColor color);

// Whether the user asked for high contrast (SPI_GETHIGHCONTRAST). Then the windows paint with the system's
// colours only: backgrounds in the window colour, text in the window text colour, the pictures as they
// are. Asked at every paint, so that a change shows with the next one. Wine keeps no such setting (it
// reports it off and refuses to set it): the tests and the demo decide it for their own process instead.
bool HighContrast();
void OverrideHighContrast(std::optional<bool> on);

}  // namespace tk
