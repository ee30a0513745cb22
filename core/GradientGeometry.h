// Band geometry of the stepped colour gradient: how many bands, their colours and their boxes, in drawing order.
#pragma once

#include "core/Colors.h"

#include <vector>

namespace core {

// One byte, in this order: the control stores it as is.
enum TGradientStyle : unsigned char { gsVertical, gsHorizontal, gsCircle, gsSquare, gsRectangle };

constexpr int kMinGradientSteps = 2;
constexpr int kMaxGradientSteps = 255;

// The rule for writes to the control's Steps: below 2 gives 2, above 255 gives 255.
int ClampSteps(int requested);

// One solid band: fill the box (x1, y1)-(x2, y2), or the ellipse inscribed in it, with color and no
// outline. The corners may lie outside the control (negative, or past its width and height); the
// canvas clips. Each box overlaps the bands drawn after it, which cover the overlap.
struct GradientBand {
  enum class Shape { Rectangle, Ellipse } shape;
  int x1, y1, x2, y2;
  PlainColor color;
};

inline bool operator==(const GradientBand& a, const GradientBand& b) {
  return a.shape == b.shape && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 &&
         a.color == b.color;
}
inline bool operator!=(const GradientBand& a, const GradientBand& b) { return !(a == b); }

// The style's extent in pixels: height, width, half the diagonal (truncated), or half the larger side.
int GradientExtent(int width, int height, TGradientStyle style);

// Bands actually drawn: the requested steps, but no more than the extent, and never fewer than 2.
int GradientBandCount(int steps, int extent);

// What all bands of one paint share. Make it with MakeGradientLayout; bandCount is at least 2.
struct GradientLayout {
  int width;
  int height;
  TGradientStyle style;
  int extent;
  int bandCount;
  PlainColor start;
  PlainColor end;
};

GradientLayout MakeGradientLayout(int width, int height, int steps, TGradientStyle style, PlainColor start,
                                  PlainColor end);

// Band number index (0 <= index < layout.bandCount; 0 is drawn first, the outermost or top/left one).
// Lets a paint walk the bands without allocating.
GradientBand GradientBandAt(const GradientLayout& layout, int index);

// All bands in drawing order; the first has exactly the start colour, the last exactly the end colour.
// width and height are the control's size (zero allowed); steps is used as given (the control clamps it
// when the property is written). Sizes up to 2^24 pixels keep every coordinate within int.
std::vector<GradientBand> ComputeGradientBands(int width, int height, int steps, TGradientStyle style,
                                               PlainColor start, PlainColor end);

}  // namespace core
