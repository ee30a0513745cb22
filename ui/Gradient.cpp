// TGradient: a windowless background that fills its area with solid colour bands from Color to Color2.
#include "ui/Gradient.h"

#include "core/ScopeExit.h"

namespace ui {

TGradient::TGradient() : steps_(16), color2_(core::clBlack), style_(gsVertical) {
  // Through the base's setter, as any later change of the start colour goes.
  SetColor(core::clWhite);
}

void TGradient::SetSteps(int steps) {
  // Compared before clamping: any write of another value repaints, even one that clamps to the current.
  if (steps == steps_) return;
  steps_ = core::ClampSteps(steps);
  Invalidate();
}

void TGradient::SetColor2(tk::TColor color) {
  if (color == color2_) return;
  color2_ = color;
  Invalidate();
}

void TGradient::SetStyle(TGradientStyle style) {
  if (style == style_) return;
  style_ = style;
  Invalidate();
}

void TGradient::DrawGradient(tk::Canvas& canvas, tk::TPenMode penMode) {
  const core::PlainColor start = tk::ColorToRGB(Color());
  const core::PlainColor end = tk::ColorToRGB(color2_);

  canvas.Pen.Mode = penMode;
  canvas.Pen.Width = 0;
  canvas.Pen.Style = tk::psClear;

  // The layout holds everything the bands share; each band is then computed on its own, so a paint
  // allocates nothing however many bands it draws.
  const core::GradientLayout layout = core::MakeGradientLayout(Width(), Height(), steps_, style_, start, end);
  for (int i = 0; i < layout.bandCount; ++i) {
    const core::GradientBand band = core::GradientBandAt(layout, i);
    canvas.Brush.Style = tk::bsSolid;
    canvas.Brush.Color = static_cast<tk::TColor>(band.color);
    if (band.shape == core::GradientBand::Shape::Ellipse) {
      canvas.Ellipse(band.x1, band.y1, band.x2, band.y2);
    } else {
      canvas.Rectangle(band.x1, band.y1, band.x2, band.y2);
    }
  }

  canvas.Pen.Mode = tk::pmCopy;
}

void TGradient::PaintCanvas(tk::Canvas& canvas) {
  // The canvas lives only for this paint; the handler reaches it through CurrentCanvas().
  canvas_ = &canvas;
  const core::ScopeExit forget([this] { canvas_ = nullptr; });

  if (tk::HighContrast()) {
    // The window colour where the bands would be: in high contrast the text goes on that.
    canvas.Pen.Style = tk::psClear;
    canvas.Brush.Style = tk::bsSolid;
    canvas.Brush.Color = core::SystemColorRef(COLOR_WINDOW);
    canvas.Rectangle(0, 0, Width(), Height());
  } else {
    DrawGradient(canvas, tk::pmCopy);
  }
  if (OnPaint) OnPaint(*this);
}

}  // namespace ui
