// Gradient band geometry: known layouts as one table of cases, then sweeps against the integer forms.
#include "core/GradientGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

namespace core {
// Lets a failed comparison show the whole band.
std::ostream& operator<<(std::ostream& os, const GradientBand& b) {
  // It lives in namespace core because the test library finds a printer through the namespace of
  // the printed type. The stream belongs to the caller, so it is set back to decimal after the
  // colour; otherwise later numbers in the same message would come out in hexadecimal.
  return os << (b.shape == GradientBand::Shape::Ellipse ? "Ellipse(" : "Rectangle(") << b.x1 << ", " << b.y1
            << ", " << b.x2 << ", " << b.y2 << ") color 0x" << std::hex << b.color << std::dec;
}
}  // namespace core

namespace {

using core::GradientBand;
using core::PlainColor;
using core::PlainColorOf;

// The style is stored as one byte and its values are compared by number.
static_assert(sizeof(core::TGradientStyle) == 1, "TGradientStyle must be one byte");
// StyleName below indexes its table by these values, so a changed order would also put wrong names
// into the failure messages.
static_assert(core::gsVertical == 0 && core::gsHorizontal == 1 && core::gsCircle == 2 && core::gsSquare == 3 &&
                  core::gsRectangle == 4,
              "TGradientStyle values out of order");

// Box and Oval take corners, not a width and height: x2 and y2 are the far edges, and the shape is
// part of what the band comparisons check.
GradientBand Box(int x1, int y1, int x2, int y2, PlainColor color) {
  return GradientBand{GradientBand::Shape::Rectangle, x1, y1, x2, y2, color};
}
GradientBand Oval(int x1, int y1, int x2, int y2, PlainColor color) {
  return GradientBand{GradientBand::Shape::Ellipse, x1, y1, x2, y2, color};
}
PlainColor Blue(int b) { return PlainColorOf(0, 0, static_cast<std::uint8_t>(b)); }

// The style is used directly as the index, with no range check. A style added after gsRectangle
// needs a name here, or the lookup reads past the table.
const char* StyleName(core::TGradientStyle s) {
  static const char* const names[] = {"gsVertical", "gsHorizontal", "gsCircle", "gsSquare", "gsRectangle"};
  return names[s];
}

// The plain colours of clBlue and clNavy (neither is a system colour, so the conversion keeps them).
const PlainColor kBlue = Blue(255);
const PlainColor kNavy = Blue(128);

// One row holds the input (size, steps, style and the two colours), then the expected extent and
// band count. bands may list just a few indexes, since the number of bands is checked on its own.
// Each index must be below bandCount, because the test uses it without a check.
struct BandCase {
  const char* name;
  int width, height, steps;
  core::TGradientStyle style;
  PlainColor start, end;
  int extent, bandCount;
  std::vector<std::pair<int, GradientBand>> bands;  // band index -> expected band
};

// Expected values worked out by hand from the documented rows, not with the code's formulas.
const std::vector<BandCase>& Cases() {
  // Band i of a stripe layout starts at size * i / n and ends 2 pixels past the start of the next.
  // For height 504 and 16 bands, band 1 starts at 504 / 16 = 31 and ends at 1008 / 16 + 2 = 65,
  // while band 2 starts at 63. Its blue is 255 - 127 / 15, rounded down to 246. The divisor is 15
  // and not 16 so that band 15 lands on 128.
  static const std::vector<BandCase> cases = {
      // The main window at its designed size: sixteen stripes from blue to navy; rows (504 * i) div 16.
      {"main window 800x504",
       800, 504, 16, core::gsVertical, kBlue, kNavy, 504, 16,
       {{0, Box(0, 0, 800, 33, Blue(255))},    {1, Box(0, 31, 800, 65, Blue(246))},
        {2, Box(0, 63, 800, 96, Blue(238))},   {3, Box(0, 94, 800, 128, Blue(229))},
        {4, Box(0, 126, 800, 159, Blue(221))}, {5, Box(0, 157, 800, 191, Blue(212))},
        {6, Box(0, 189, 800, 222, Blue(204))}, {7, Box(0, 220, 800, 254, Blue(195))},
        {8, Box(0, 252, 800, 285, Blue(187))}, {9, Box(0, 283, 800, 317, Blue(178))},
        {10, Box(0, 315, 800, 348, Blue(170))}, {11, Box(0, 346, 800, 380, Blue(161))},
        {12, Box(0, 378, 800, 411, Blue(153))}, {13, Box(0, 409, 800, 443, Blue(144))},
        {14, Box(0, 441, 800, 474, Blue(136))}, {15, Box(0, 472, 800, 506, Blue(128))}}},
      {"horizontal 800x504",
       800, 504, 16, core::gsHorizontal, kBlue, kNavy, 800, 16,
       {{0, Box(0, 0, 52, 504, Blue(255))}, {1, Box(50, 0, 102, 504, Blue(246))},
        {15, Box(750, 0, 802, 504, Blue(128))}}},
      // Band 1 has exact X1 -42.5: truncation toward zero gives -42, not -43.
      {"circle 800x504",
       800, 504, 16, core::gsCircle, kBlue, kNavy, 472, 16,
       {{0, Oval(-72, -220, 872, 724, Blue(255))}, {1, Oval(-42, -190, 842, 694, Blue(246))},
        {15, Oval(370, 222, 429, 281, Blue(128))}}},
      {"square 800x504",
       800, 504, 16, core::gsSquare, kBlue, kNavy, 400, 16,
       {{0, Box(0, -148, 800, 652, Blue(255))}, {1, Box(25, -123, 775, 627, Blue(246))},
        {15, Box(375, 227, 425, 277, Blue(128))}}},
      {"rectangle 800x504",
       800, 504, 16, core::gsRectangle, kBlue, kNavy, 400, 16,
       {{0, Box(0, 0, 800, 504, Blue(255))}, {1, Box(25, 15, 775, 488, Blue(246))},
        {15, Box(375, 236, 425, 267, Blue(128))}}},

      // A small control gets no more bands than its extent has pixels; all three components run.
      {"vertical 10 high, 16 steps",
       20, 10, 16, core::gsVertical, PlainColorOf(10, 200, 255), PlainColorOf(250, 0, 128), 10, 10,
       {{0, Box(0, 0, 20, 3, PlainColorOf(10, 200, 255))},
        {4, Box(0, 4, 20, 7, PlainColorOf(116, 111, 198))},
        {9, Box(0, 9, 20, 12, PlainColorOf(250, 0, 128))}}},
      {"vertical 0 high",
       5, 0, 16, core::gsVertical, kBlue, kNavy, 0, 2,
       {{0, Box(0, 0, 5, 2, kBlue)}, {1, Box(0, 0, 5, 2, kNavy)}}},
      {"vertical 1 high",
       5, 1, 16, core::gsVertical, kBlue, kNavy, 1, 2,
       {{0, Box(0, 0, 5, 2, kBlue)}, {1, Box(0, 0, 5, 3, kNavy)}}},
      {"horizontal 0x0",
       0, 0, 16, core::gsHorizontal, kBlue, kNavy, 0, 2,
       {{0, Box(0, 0, 2, 0, kBlue)}, {1, Box(0, 0, 2, 0, kNavy)}}},
      {"circle 0x0",
       0, 0, 16, core::gsCircle, kBlue, kNavy, 0, 2,
       {{0, Oval(0, 0, 0, 0, kBlue)}, {1, Oval(0, 0, 0, 0, kNavy)}}},
      // Square 3x1, band 0: exact Y1 is -0.5, which truncates to 0.
      {"square 3x1",
       3, 1, 16, core::gsSquare, kBlue, kNavy, 1, 2,
       {{0, Box(0, 0, 2, 1, kBlue)}, {1, Box(1, 0, 2, 1, kNavy)}}},
      {"rectangle 3x1",
       3, 1, 16, core::gsRectangle, kBlue, kNavy, 1, 2,
       {{0, Box(0, 0, 3, 1, kBlue)}, {1, Box(0, 0, 2, 0, kNavy)}}},
      {"steps below 2 used directly still give 2 bands",
       800, 504, 0, core::gsVertical, kBlue, kNavy, 504, 2,
       {{0, Box(0, 0, 800, 254, kBlue)}, {1, Box(0, 252, 800, 506, kNavy)}}},

      // Cases whose exact coordinate is a whole number and where extended precision lands elsewhere
      // than double precision would (double's value in the comment). They fail if the arithmetic runs in
      // double, in exact integers, or with the x87 unit switched to 53-bit precision at run time.
      {"circle 2x7, 3 steps",  // X1 exact -1; double -1
       2, 7, 3, core::gsCircle, kBlue, kNavy, 3, 3, {{1, Oval(0, 1, 3, 5, Blue(191))}}},
      {"circle 100x62, 100 steps",
       100, 62, 100, core::gsCircle, kBlue, kNavy, 58, 58,
       {{13, Oval(5, -13, 95, 76, Blue(226))},   // double Y1 -14
        {27, Oval(19, 0, 81, 62, Blue(194))}}},  // double X1 18
      {"square 100x62, 5 steps",  // exact (20, 1, 80, 61), as double gives too
       100, 62, 5, core::gsSquare, kBlue, kNavy, 50, 5, {{2, Box(19, 0, 80, 61, Blue(191))}}},
      {"rectangle 3x9, 3 steps",  // X2 exact 2; double 2, Y2 double 6
       3, 9, 3, core::gsRectangle, kBlue, kNavy, 4, 3, {{2, Box(1, 3, 1, 5, kNavy)}}},
      {"rectangle 100x62, 100 steps",
       100, 62, 100, core::gsRectangle, kBlue, kNavy, 50, 50,
       {{33, Box(33, 20, 66, 41, Blue(169))},   // double X2 67
        {34, Box(34, 21, 66, 40, Blue(166))}}},  // double X2 65
  };
  return cases;
}

// The named colours by (red, green, blue), and the byte order shared with GDI's COLORREF.
TEST(Colors, NamedColoursAndComponents) {
  // The components are written out separately from the constants, so a swap of red and blue shows
  // up: clBlue must have its 255 in the blue place and 0 in the red.
  const struct { const char* name; core::TColor colour; int r, g, b; } cases[] = {
      {"clWhite", core::clWhite, 255, 255, 255}, {"clBlack", core::clBlack, 0, 0, 0},
      {"clBlue", core::clBlue, 0, 0, 255},       {"clNavy", core::clNavy, 0, 0, 128},
      {"clAqua", core::clAqua, 0, 255, 255},     {"clGray", core::clGray, 128, 128, 128},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(core::IsSystemColor(c.colour)) << "case: " << c.name;
    // The cast is enough only because the colour is not a system colour; one of those holds an
    // index instead of components.
    const auto plain = static_cast<PlainColor>(c.colour);
    EXPECT_EQ(core::RedOf(plain), c.r) << "case: " << c.name;
    EXPECT_EQ(core::GreenOf(plain), c.g) << "case: " << c.name;
    EXPECT_EQ(core::BlueOf(plain), c.b) << "case: " << c.name;
    // The way back: putting the three components together must give the same number, so taking
    // apart and composing agree on the byte order.
    EXPECT_EQ(PlainColorOf(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                           static_cast<std::uint8_t>(c.b)), plain) << "case: " << c.name;
  }
  // A system colour has the top bit set and its index in the low part: 0x8000000F is index 15. The
  // comparison is made unsigned, since that bit would make a signed 32-bit value negative.
  EXPECT_EQ(static_cast<std::uint32_t>(core::clBtnFace), 0x8000000Fu);
  EXPECT_TRUE(core::IsSystemColor(core::clBtnFace));
  EXPECT_EQ(core::SystemColorIndex(core::clBtnFace), 15);
  // SystemColorRef and SystemColorIndex undo each other.
  EXPECT_EQ(core::SystemColorIndex(core::SystemColorRef(5)), 5);
}

// Each row goes through the steps one by one (extent, band count, list of bands, single bands), so
// a failure shows at which step a layout goes wrong.
TEST(GradientGeometry, KnownLayouts) {
  for (const BandCase& c : Cases()) {
    // Adds the row's name and input to each failure message until the end of this loop pass, so
    // the checks below need not repeat them.
    SCOPED_TRACE(testing::Message() << "case: " << c.name << " (" << c.width << "x" << c.height << ", steps "
                                    << c.steps << ", " << StyleName(c.style) << ")");
    EXPECT_EQ(core::GradientExtent(c.width, c.height, c.style), c.extent) << "extent";
    // Fed with the expected extent and not the computed one, so a wrong extent does not make this
    // check fail as well.
    EXPECT_EQ(core::GradientBandCount(c.steps, c.extent), c.bandCount) << "band count";

    const std::vector<GradientBand> bands =
        core::ComputeGradientBands(c.width, c.height, c.steps, c.style, c.start, c.end);
    // This has to be an ASSERT: the next line indexes bands without a check, and a list that is
    // too short would be read past its end. It ends the whole test, so later rows do not run after
    // such a failure.
    ASSERT_EQ(static_cast<int>(bands.size()), c.bandCount) << "bands drawn";
    for (const auto& [index, expected] : c.bands) EXPECT_EQ(bands[index], expected) << "band " << index;

    // The non-allocating walk draws exactly the same bands.
    const core::GradientLayout layout =
        core::MakeGradientLayout(c.width, c.height, c.steps, c.style, c.start, c.end);
    // The loop takes its limit from the layout but also reads bands[i], so both must hold the same
    // number of bands before it starts.
    ASSERT_EQ(layout.bandCount, c.bandCount);
    for (int i = 0; i < layout.bandCount; ++i)
      EXPECT_EQ(core::GradientBandAt(layout, i), bands[i]) << "GradientBandAt differs at band " << i;
  }
}

TEST(GradientGeometry, StepsAreClampedTo2Through255) {
  // The rows go one step to either side of both limits and out to the ends of int, where a clamp
  // that first added or subtracted could overflow.
  const struct { int requested, stored; } cases[] = {
      {INT_MIN, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {16, 16},
      {254, 254}, {255, 255}, {256, 255}, {1000, 255}, {INT_MAX, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(core::ClampSteps(c.requested), c.stored) << "requested: " << c.requested;
}

// The smaller of steps and extent is taken first and then raised to 2. With 16 steps an extent of
// 10 gives 10 bands, and an extent of 1, 0 or -3 gives 2. Two is the least that can show both end
// colours.
TEST(GradientGeometry, BandCountIsStepsLimitedByExtentButAtLeastTwo) {
  // The row with 300 steps shows that the upper limit of 255 is not applied here; that belongs to
  // ClampSteps. A caller that skips ClampSteps gets 300 bands.
  const struct { int steps, extent, bands; } cases[] = {
      {16, 504, 16}, {16, 16, 16}, {16, 15, 15}, {16, 10, 10}, {16, 2, 2}, {16, 1, 2}, {16, 0, 2},
      {16, -3, 2},   {255, 1000, 255}, {2, 0, 2}, {0, 100, 2}, {1, 100, 2}, {300, 1000, 300},
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::GradientBandCount(c.steps, c.extent), c.bands) << "steps " << c.steps << ", extent " << c.extent;
}

// With a difference of 0 in each component, no rounding on the way may move a colour by even 1,
// whatever the style or the band's place.
TEST(GradientGeometry, EqualColoursGiveOneColourEverywhere) {
  const PlainColor colours[] = {PlainColorOf(128, 128, 128), PlainColorOf(0, 255, 255), PlainColorOf(0x56, 0x34, 0x12),
                                0, PlainColorOf(255, 255, 255)};
  const core::TGradientStyle styles[] = {core::gsVertical, core::gsHorizontal, core::gsCircle, core::gsSquare,
                                         core::gsRectangle};
  for (PlainColor colour : colours)
    for (core::TGradientStyle style : styles)
      for (int steps : {2, 16, 255}) {
        // The size is large enough for many bands; the circle, for one, has an extent of 800 / 2 =
        // 400, so even 255 steps are not cut.
        const auto bands = core::ComputeGradientBands(640, 480, steps, style, colour, colour);
        for (std::size_t i = 0; i < bands.size(); ++i)
          ASSERT_EQ(bands[i].color, colour) << "case: " << StyleName(style) << ", steps " << steps << ", band " << i;
      }
}

// The colour of band i moves by difference * i / (n - 1), which is the whole difference at i = n -
// 1. Dividing by n would stop short: white to black in 2 bands would end at 127 and not at 0.
TEST(GradientGeometry, FirstAndLastBandsHaveExactlyTheEndColours) {
  const struct { PlainColor start, end; } pairs[] = {
      {kBlue, kNavy},
      {PlainColorOf(255, 255, 255), 0},
      {0, PlainColorOf(255, 255, 255)},
      {PlainColorOf(0x12, 0x34, 0x56), PlainColorOf(0xFE, 0xDC, 0xBA)},
      {PlainColorOf(0xFE, 0xDC, 0xBA), PlainColorOf(0x12, 0x34, 0x56)},
      {PlainColorOf(255, 0, 255), PlainColorOf(0, 255, 0)},  // components running both ways at once
      {PlainColorOf(1, 2, 3), PlainColorOf(3, 2, 1)},
      {PlainColorOf(254, 1, 128), PlainColorOf(255, 0, 127)},
  };
  for (const auto& p : pairs)
    for (int n = 2; n <= 255; ++n) {
      // The height of 1000 is above each n tried, so the extent does not reduce the number of
      // bands.
      const auto layout = core::MakeGradientLayout(1, 1000, n, core::gsVertical, p.start, p.end);
      // Band n - 1 is the last one only if the layout really has n bands, so the loop must not go
      // on otherwise.
      ASSERT_EQ(layout.bandCount, n);
      EXPECT_EQ(core::GradientBandAt(layout, 0).color, p.start)
          << "case: 0x" << std::hex << p.start << " -> 0x" << p.end << std::dec << ", " << n << " bands, first";
      EXPECT_EQ(core::GradientBandAt(layout, n - 1).color, p.end)
          << "case: 0x" << std::hex << p.start << " -> 0x" << p.end << std::dec << ", " << n << " bands, last";
    }
}

// ---- Sweeps: the documented integer forms must agree with the extended-precision formulas. ----

// Quotient rounded toward minus infinity (C++ division truncates toward zero).
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // b must not be 0. For -127 / 15 the division gives -8 with remainder -7; the remainder is not 0
  // and the signs differ, so the result becomes -9. An exact quotient such as -30 / 15 has
  // remainder 0 and stays -2.
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Largest k with k * k <= v, by bisection in integers only.
std::int64_t IntSqrt(std::int64_t v) {
  // For v >= 0 the answer stays within lo..hi throughout: lo * lo <= v holds from the start, and
  // hi is lowered only below a value whose square was too large.
  std::int64_t lo = 0, hi = 3037000500;  // just above the square root of INT64_MAX
  while (lo < hi) {
    // The + 1 rounds the middle up. Without it, lo = 4 and hi = 5 would give mid = 4 again and the
    // loop would not end. It also keeps mid at 1 or more, so the division below cannot be by 0.
    const std::int64_t mid = lo + (hi - lo + 1) / 2;
    // mid <= v / mid asks the same as mid * mid <= v, but without a product that could overflow 64
    // bits.
    if (mid <= v / mid) lo = mid; else hi = mid - 1;
  }
  return lo;
}

// From the least number of steps to the most that ClampSteps lets through, with primes in between
// that leave remainders in most divisions.
const int kSweepSteps[] = {2, 3, 5, 7, 10, 16, 17, 64, 100, 255};

TEST(GradientGeometry, CircleExtentIsIntegerRootOfDiagonalSquaredHalved) {
  // All sizes up to 600 by 600 are tried, 0 included, which gives an extent of 0.
  for (int w = 0; w <= 600; ++w)
    for (int h = 0; h <= 600; ++h) {
      // The root is cut to a whole number first and then halved: 3x4 gives 9 + 16 = 25, root 5,
      // extent 2.
      const std::int64_t expected = IntSqrt(std::int64_t{w} * w + std::int64_t{h} * h) / 2;
      ASSERT_EQ(core::GradientExtent(w, h, core::gsCircle), expected) << "case: " << w << "x" << h;
    }
  const struct { int w, h; } large[] = {{3, 4}, {32767, 32767}, {65535, 1}, {1 << 20, 1 << 20},
                                        {16777216, 16777215}, {16777215, 16777215}, {12345678, 8765432}};
  for (const auto& s : large) {
    // The sides are widened to 64 bits before they are multiplied. 65535 squared is 4294836225,
    // which does not fit a 32-bit int; with the 1 added its root is 65535, so the extent is 32767.
    const std::int64_t expected = IntSqrt(std::int64_t{s.w} * s.w + std::int64_t{s.h} * s.h) / 2;
    EXPECT_EQ(core::GradientExtent(s.w, s.h, core::gsCircle), expected) << "case: " << s.w << "x" << s.h;
  }
}

TEST(GradientGeometry, StripesMatchIntegerFormsAndEndTwoPixelsPastTheEdge) {
  for (int size = 0; size <= 1100; ++size)
    for (int steps : kSweepSteps) {
      // It runs from 1100 down to 0 while size runs up, so stripes of length 0 are covered too.
      const int other = 1100 - size;  // the side that only sets the stripes' length
      // Both colours are 0 because this sweep checks positions only. The expected boxes carry
      // colour 0 as well, since the comparison takes in the whole band.
      const auto vertical = core::ComputeGradientBands(other, size, steps, core::gsVertical, 0, 0);
      const auto horizontal = core::ComputeGradientBands(size, other, steps, core::gsHorizontal, 0, 0);
      // The number of bands comes from the result, because a small size gives fewer bands than
      // steps. It is held in 64 bits so that size * i is worked out in that width.
      const std::int64_t n = static_cast<std::int64_t>(vertical.size());
      ASSERT_EQ(n, static_cast<std::int64_t>(horizontal.size())) << "case: size " << size << ", steps " << steps;
      for (std::int64_t i = 0; i < n; ++i) {
        // For height 10 in 10 bands, band 4 runs from 40 / 10 = 4 to 50 / 10 + 2 = 7. Height 0
        // still has 2 bands, both from 0 to 2.
        const GradientBand v = Box(0, static_cast<int>((size * i) / n), other,
                                   static_cast<int>((size * (i + 1)) / n) + 2, 0);
        const GradientBand h = Box(static_cast<int>((size * i) / n), 0,
                                   static_cast<int>((size * (i + 1)) / n) + 2, other, 0);
        ASSERT_EQ(vertical[i], v) << "case: gsVertical, height " << size << ", steps " << steps << ", band " << i;
        ASSERT_EQ(horizontal[i], h) << "case: gsHorizontal, width " << size << ", steps " << steps << ", band " << i;
      }
      // In the last band i + 1 equals n, so the division is exact and the edge lies at size + 2
      // whatever the number of bands. The loop above covers this too, but here it is stated
      // without the formula.
      EXPECT_EQ(vertical.back().y2, size + 2) << "case: last gsVertical box, height " << size << ", steps " << steps;
      EXPECT_EQ(horizontal.back().x2, size + 2) << "case: last gsHorizontal box, width " << size << ", steps " << steps;
    }
}

// Only the near edges of the inner bands are compared. The far edges do not follow an exact
// integer form: for 100x62 in 50 bands, band 33 would have its right edge at 100 - 33 = 67, while
// the table of known layouts expects 66.
TEST(GradientGeometry, RectangleInsetMatchesIntegerForm) {
  for (int w = 0; w <= 200; ++w)
    for (int h = 0; h <= 200; h += 9)
      for (int steps : kSweepSteps) {
        const auto bands = core::ComputeGradientBands(w, h, steps, core::gsRectangle, 0, 0);
        const std::int64_t n = static_cast<std::int64_t>(bands.size());
        // Band 0 is not inset, so here all four edges can be checked, including those of a box
        // with no width or height.
        ASSERT_EQ(bands[0], Box(0, 0, w, h, 0)) << "case: " << w << "x" << h << ", steps " << steps;
        for (std::int64_t i = 0; i < n; ++i) {
          // The inset is i / (2 * n) of the side, so the bands close in on the middle from both
          // sides. For width 800, 16 bands and band 1 it is 800 / 32 = 25; for height 504 it is
          // 504 / 32, cut to 15.
          ASSERT_EQ(bands[i].x1, (w * i) / (2 * n)) << "case: " << w << "x" << h << ", steps " << steps << ", band " << i;
          ASSERT_EQ(bands[i].y1, (h * i) / (2 * n)) << "case: " << w << "x" << h << ", steps " << steps << ", band " << i;
        }
      }
}

TEST(GradientGeometry, BandColoursMatchIntegerForm) {
  // Both ends of the range and the values around its middle, each paired with each other and with
  // itself, so differences of 0, of 1 and of the full 255 all occur.
  const int values[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
  for (int a : values)
    for (int b : values) {
      // Red runs a -> b, green b -> a, blue (255 - a) -> (255 - b): both directions in every band.
      const int c1[3] = {a, b, 255 - a};
      const int c2[3] = {b, a, 255 - b};
      const PlainColor start = PlainColorOf(static_cast<std::uint8_t>(c1[0]), static_cast<std::uint8_t>(c1[1]),
                                            static_cast<std::uint8_t>(c1[2]));
      const PlainColor end = PlainColorOf(static_cast<std::uint8_t>(c2[0]), static_cast<std::uint8_t>(c2[1]),
                                          static_cast<std::uint8_t>(c2[2]));
      for (int n = 2; n <= 255; ++n) {
        // The height of 255 equals the largest n, which is just enough for the extent not to cut
        // the number of bands.
        const auto layout = core::MakeGradientLayout(1, 255, n, core::gsVertical, start, end);
        ASSERT_EQ(layout.bandCount, n);
        for (int i = 0; i < n; ++i) {
          const PlainColor got = core::GradientBandAt(layout, i).color;
          const int component[3] = {core::RedOf(got), core::GreenOf(got), core::BlueOf(got)};
          // The move is rounded down in both directions. From 0 to 1 in 3 bands, band 1 moves by 1
          // / 2, rounded to 0, and stays at 0. From 1 to 0 it moves by -1 / 2, rounded to -1, and
          // is 0 as well. Plain C++ division would leave the second case at 1.
          for (int k = 0; k < 3; ++k)
            ASSERT_EQ(component[k], c1[k] + FloorDiv(std::int64_t{c2[k] - c1[k]} * i, n - 1))
                << "case: component " << k << " from " << c1[k] << " to " << c2[k] << ", " << n << " bands, band "
                << i;
        }
      }
    }
}

}  // namespace
