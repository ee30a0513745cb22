// Colour values as the controls store them (TColor) and as they are drawn (PlainColor).
#pragma once

#include <cstdint>

namespace core {

// A colour ready to draw: red in bits 0-7, green in bits 8-15, blue in bits 16-23, the high byte 0.
// The same layout as a Win32 COLORREF, so the toolkit can hand it to GDI unchanged.
using PlainColor = std::uint32_t;

constexpr PlainColor PlainColorOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<PlainColor>(red) | (static_cast<PlainColor>(green) << 8) |
         (static_cast<PlainColor>(blue) << 16);
}
// Names avoid GetRValue/GetGValue/GetBValue: those are macros once <windows.h> is included.
constexpr std::uint8_t RedOf(PlainColor c) { return static_cast<std::uint8_t>(c & 0xFFu); }
constexpr std::uint8_t GreenOf(PlainColor c) { return static_cast<std::uint8_t>((c >> 8) & 0xFFu); }
constexpr std::uint8_t BlueOf(PlainColor c) { return static_cast<std::uint8_t>((c >> 16) & 0xFFu); }

// A control's colour property: either a plain colour (same layout as PlainColor) or, with the top bit
// set, a reference to system colour number (low byte) that is resolved to a plain colour at paint time,
// so it follows the user's current colour scheme.
using TColor = std::int32_t;

constexpr TColor SystemColorRef(int index) {
  return static_cast<TColor>(0x80000000u | (static_cast<std::uint32_t>(index) & 0xFFu));
}
constexpr bool IsSystemColor(TColor c) { return c < 0; }
constexpr int SystemColorIndex(TColor c) { return static_cast<int>(static_cast<std::uint32_t>(c) & 0xFFu); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = SystemColorRef(15);  // COLOR_BTNFACE

}  // namespace core
