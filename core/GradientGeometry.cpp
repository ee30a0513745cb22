// Band geometry of the stepped colour gradient.
//
// Every formula runs in x87 extended precision (64-bit significand), one rounded operation at a time in the
// order its parentheses show, and only the final value is truncated toward zero. The results must match
// that arithmetic pixel for pixel: where an exact coordinate is a whole number, another precision, a fused
// multiply-add or a reordered sum can land one pixel off. Hence long double throughout, the build's
// -ffp-contract=off, and no algebraic "simplification" of the expressions below.
#include "core/GradientGeometry.h"

#include <cmath>
#include <limits>

namespace core {

namespace {

using Real = long double;
static_assert(std::numeric_limits<Real>::digits == 64,
              "gradient bands are defined in extended precision (x87 long double, 64-bit significand)");

// Truncation toward zero, negative values included (-42.5 gives -42).
int Trunc(Real x) { return static_cast<int>(x); }

// One colour component of band k out of n: runs evenly from c1 (k = 0) to c2 (k = n - 1).
std::uint8_t BandComponent(std::uint8_t c1, std::uint8_t c2, Real k, Real n) {
  return static_cast<std::uint8_t>(Trunc((((Real(c2) - Real(c1)) * k) / (n - 1.0L)) + Real(c1)));
}

}  // namespace

int ClampSteps(int requested) {
  if (requested < kMinGradientSteps) return kMinGradientSteps;
  if (requested > kMaxGradientSteps) return kMaxGradientSteps;
  return requested;
}

int GradientExtent(int width, int height, TGradientStyle style) {
  switch (style) {
    case gsVertical:
      return height;
    case gsHorizontal:
      return width;
    case gsCircle: {
      const Real w = width, h = height;
      return Trunc(std::sqrt((w * w) + (h * h)) * 0.5L);
    }
    case gsSquare:
    case gsRectangle:
      return (width > height ? width : height) / 2;
  }
  return height;  // not reached for a valid style
}

int GradientBandCount(int steps, int extent) {
  int n = steps <= extent ? steps : extent;
  if (n < 2) n = 2;
  return n;
}

GradientLayout MakeGradientLayout(int width, int height, int steps, TGradientStyle style, PlainColor start,
                                  PlainColor end) {
  const int extent = GradientExtent(width, height, style);
  return GradientLayout{width, height, style, extent, GradientBandCount(steps, extent), start, end};
}

GradientBand GradientBandAt(const GradientLayout& layout, int index) {
  const Real w = layout.width, h = layout.height, e = layout.extent, n = layout.bandCount, k = index;

  GradientBand band{};
  band.color = PlainColorOf(BandComponent(RedOf(layout.start), RedOf(layout.end), k, n),
                            BandComponent(GreenOf(layout.start), GreenOf(layout.end), k, n),
                            BandComponent(BlueOf(layout.start), BlueOf(layout.end), k, n));
  band.shape = GradientBand::Shape::Rectangle;

  switch (layout.style) {
    case gsVertical:
      // Each box reaches 2 rows into the next band so that no gap shows whatever the canvas's
      // convention for the bottom row; the next band covers the overlap.
      band.x1 = 0;
      band.y1 = Trunc((h * k) / n);
      band.x2 = layout.width;
      band.y2 = Trunc((h * (k + 1.0L)) / n) + 2;
      break;
    case gsHorizontal:
      band.x1 = Trunc((w * k) / n);
      band.y1 = 0;
      band.x2 = Trunc((w * (k + 1.0L)) / n) + 2;
      band.y2 = layout.height;
      break;
    case gsCircle:
    case gsSquare: {
      // Half-side (or radius) shrinks from the extent by extent / n per band.
      const Real r = (1.0L - (k / n)) * e;
      if (layout.style == gsCircle) band.shape = GradientBand::Shape::Ellipse;
      band.x1 = Trunc((w * 0.5L) - r);
      band.y1 = Trunc((h * 0.5L) - r);
      band.x2 = Trunc(r + (w * 0.5L));
      band.y2 = Trunc(r + (h * 0.5L));
      break;
    }
    case gsRectangle: {
      // Inset by k / (2n) of each side, keeping the control's proportions.
      const Real f = 1.0L - ((k * 0.5L) / n);
      band.x1 = Trunc(((w * 0.5L) * k) / n);
      band.y1 = Trunc(((h * 0.5L) * k) / n);
      band.x2 = Trunc(f * w);
      band.y2 = Trunc(f * h);
      break;
    }
  }
  return band;
}

std::vector<GradientBand> ComputeGradientBands(int width, int height, int steps, TGradientStyle style,
                                               PlainColor start, PlainColor end) {
  const GradientLayout layout = MakeGradientLayout(width, height, steps, style, start, end);
  std::vector<GradientBand> bands;
  bands.reserve(static_cast<std::size_t>(layout.bandCount));
  for (int i = 0; i < layout.bandCount; ++i) bands.push_back(GradientBandAt(layout, i));
  return bands;
}

}  // namespace core
