// TGradient: a windowless background that fills its area with solid colour bands from Color to Color2.
#pragma once

#include <functional>

#include "core/GradientGeometry.h"
#include "toolkit/Graphics.h"

namespace ui {

// The band layouts, as the rest of the program names them.
using core::TGradientStyle;
using core::gsVertical;
using core::gsHorizontal;
using core::gsCircle;
using core::gsSquare;
using core::gsRectangle;

class TGradient : public tk::PaintBox {
 public:
  // Steps 16, Color clWhite, Color2 clBlack, Style gsVertical, no OnPaint handler.
  TGradient();

  // Requested number of bands; a write is clamped to 2..255. Fewer are drawn when the extent has fewer
  // pixels.
  int Steps() const { return steps_; }
  void SetSteps(int steps);
  // The end colour (Color, from the base, is the start colour).
  tk::TColor Color2() const { return color2_; }
  void SetColor2(tk::TColor color);
  TGradientStyle Style() const { return style_; }
  void SetStyle(TGradientStyle style);

  // Runs on every paint after the bands, with this control as sender; it draws on CurrentCanvas(), which
  // it finds with the pen clear and the brush solid in the end colour. In high contrast (tk::HighContrast)
  // the control paints no bands but the window colour, and the brush is left in that.
  std::function<void(TGradient& sender)> OnPaint;

  // The canvas of the paint in progress, with its origin at the control's top-left; nullptr outside one.
  tk::Canvas* CurrentCanvas() const { return canvas_; }

  // Paints every band with the given pen mode, over whatever the canvas holds, and leaves the pen mode at
  // pmCopy. Colours are resolved anew at every call, so system colours follow the current scheme.
  void DrawGradient(tk::Canvas& canvas, tk::TPenMode penMode);

 protected:
  void PaintCanvas(tk::Canvas& canvas) override;

 private:
  int steps_;
  tk::TColor color2_;
  TGradientStyle style_;
  tk::Canvas* canvas_ = nullptr;
};

}  // namespace ui
