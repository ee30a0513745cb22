// TGradient under Wine: the pixels it paints for every style, its property write rules and repaint
// requests, its OnPaint event, the canvas state it leaves behind, system colours, and repainting on resize.
#include "ui/Gradient.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Driver.h"
#include "tests/support/Capture.h"
#include "toolkit/Form.h"

namespace {

using core::GradientBand;
using ui::TGradient;
using ui::TGradientStyle;
using ui::gsCircle;
using ui::gsHorizontal;
using ui::gsRectangle;
using ui::gsSquare;
using ui::gsVertical;
using core::PlainColor;

constexpr COLORREF kUntouched = RGB(1, 2, 3);  // what a surface holds before the gradient paints on it

std::string Rgb(COLORREF c) {
  std::ostringstream s;
  s << "(" << int(GetRValue(c)) << ", " << int(GetGValue(c)) << ", " << int(GetBValue(c)) << ")";
  return s.str();
}

const char* StyleName(TGradientStyle style) {
  switch (style) {
    case gsVertical: return "gsVertical";
    case gsHorizontal: return "gsHorizontal";
    case gsCircle: return "gsCircle";
    case gsSquare: return "gsSquare";
    case gsRectangle: return "gsRectangle";
  }
  return "?";
}

// A canvas every pixel of which is kUntouched at first.
class Surface : public testsupport::Canvas {
 public:
  Surface(int width, int height) : Canvas(width, height, kUntouched) {}
};

void SetSize(TGradient& gradient, int width, int height) { gradient.SetBoundsRect(RECT{0, 0, width, height}); }

std::vector<GradientBand> ExpectedBands(const TGradient& g) {
  return core::ComputeGradientBands(g.Width(), g.Height(), g.Steps(), g.Style(), tk::ColorToRGB(g.Color()),
                                    tk::ColorToRGB(g.Color2()));
}

// What a pixel must show after the bands were drawn in order over an untouched surface: the colour of the
// last band whose shape covers it (boxes cover the columns x1 to x2 - 1 and the rows y1 to y2 - 1), or
// kUntouched. Pixels within 1.5 pixels of an ellipse's rim are left out: how the rim is rasterised is
// the system's business. band is -1 for an untouched pixel.
struct Expectation {
  bool decided;
  int band;
};

Expectation ExpectedAt(const std::vector<GradientBand>& bands, int x, int y) {
  for (int j = static_cast<int>(bands.size()) - 1; j >= 0; --j) {
    const GradientBand& b = bands[j];
    if (b.shape == GradientBand::Shape::Rectangle) {
      if (x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2) return {true, j};
      continue;
    }
    const double rx = (b.x2 - b.x1) * 0.5, ry = (b.y2 - b.y1) * 0.5;
    if (rx <= 0 || ry <= 0) continue;
    const double dx = (x + 0.5 - (b.x1 + rx)) / rx, dy = (y + 0.5 - (b.y1 + ry)) / ry;
    const double rim = (std::sqrt(dx * dx + dy * dy) - 1.0) * std::min(rx, ry);  // about pixels from the rim
    if (std::fabs(rim) < 1.5) return {false, j};
    if (rim < 0) return {true, j};
  }
  return {true, -1};
}

// Compares every pixel of the surface (or of the w x h area at its top-left) with the bands. Returns
// the differences, at most a few described; perBand counts the pixels checked for each band.
struct Comparison {
  int mismatches = 0;
  std::string firstFew;
  std::vector<int> perBand;
  int untouchedChecked = 0;
};

Comparison CompareWithBands(const testsupport::Canvas& surface, const std::vector<GradientBand>& bands, int w, int h) {
  Comparison result;
  result.perBand.assign(bands.size(), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Expectation e = ExpectedAt(bands, x, y);
      if (!e.decided) continue;
      const COLORREF want = e.band < 0 ? kUntouched : bands[e.band].color;
      if (e.band < 0) ++result.untouchedChecked;
      else ++result.perBand[e.band];
      const COLORREF got = surface.Pixel(x, y);
      if (got == want) continue;
      if (++result.mismatches <= 5) {
        std::ostringstream s;
        s << "\n  pixel (" << x << ", " << y << "): got " << Rgb(got) << ", want " << Rgb(want);
        if (e.band < 0) s << " (no band covers it)";
        else s << " of band " << e.band << " of " << bands.size();
        result.firstFew += s.str();
      }
    }
  }
  return result;
}

// ---- Pixels

struct PaintCase {
  TGradientStyle style;
  int width, height, steps;
  tk::TColor color, color2;
  bool everyBandVisible;  // large enough that every band has pixels whose colour is certain
};

std::string Describe(const PaintCase& c) {
  std::ostringstream s;
  s << StyleName(c.style) << " " << c.width << "x" << c.height << " steps " << c.steps << " from "
    << Rgb(tk::ColorToRGB(c.color)) << " to " << Rgb(tk::ColorToRGB(c.color2));
  return s.str();
}

TEST(GradientPaint, EveryBandShowsItsColourForEachStyleAndSize) {
  const tk::TColor warm = RGB(250, 10, 60), cool = RGB(20, 240, 131);
  std::vector<PaintCase> cases;
  for (TGradientStyle style : {gsVertical, gsHorizontal, gsCircle, gsSquare, gsRectangle}) {
    cases.push_back({style, 800, 504, 16, core::clBlue, core::clNavy, true});  // the main window's setting
    cases.push_back({style, 61, 37, 16, warm, cool, false});
    cases.push_back({style, 300, 90, 255, cool, warm, false});
    cases.push_back({style, 5, 9, 3, warm, cool, false});
  }
  for (const PaintCase& c : cases) {
    SCOPED_TRACE("case: " + Describe(c));
    TGradient gradient;
    SetSize(gradient, c.width, c.height);
    gradient.SetSteps(c.steps);
    gradient.SetStyle(c.style);
    gradient.SetColor(c.color);
    gradient.SetColor2(c.color2);
    Surface surface(c.width, c.height);
    gradient.Paint(surface.Dc());

    const std::vector<GradientBand> bands = ExpectedBands(gradient);
    ASSERT_GE(bands.size(), 2u);
    EXPECT_EQ(bands.front().color, tk::ColorToRGB(c.color));
    EXPECT_EQ(bands.back().color, tk::ColorToRGB(c.color2));
    const Comparison cmp = CompareWithBands(surface, bands, c.width, c.height);
    EXPECT_EQ(cmp.mismatches, 0) << "pixels differing from the bands:" << cmp.firstFew;
    // A small circle's rim is all there is of its last band; elsewhere the last band always shows.
    if (c.style != gsCircle) {
      EXPECT_GT(cmp.perBand.back(), 0) << "no pixel of the last band was checked";
    }
    if (c.everyBandVisible) {
      for (std::size_t i = 0; i < cmp.perBand.size(); ++i) {
        EXPECT_GT(cmp.perBand[i], 0) << "no pixel checked for band " << i;
      }
    }
  }
}

TEST(GradientPaint, MainWindowSettingGivesTheDesignedStripes) {
  // Sixteen stripes from blue to navy at 800 x 504; band i starts at row (504 * i) div 16.
  const int blues[16] = {255, 246, 238, 229, 221, 212, 204, 195, 187, 178, 170, 161, 153, 144, 136, 128};
  TGradient gradient;
  SetSize(gradient, 800, 504);
  gradient.SetColor(core::clBlue);
  gradient.SetColor2(core::clNavy);
  Surface surface(800, 504);
  gradient.Paint(surface.Dc());
  for (int i = 0; i < 16; ++i) {
    const int first = 504 * i / 16, last = 504 * (i + 1) / 16 - 1;
    for (int y : {first, last}) {
      for (int x : {0, 400, 799}) {
        EXPECT_EQ(surface.Pixel(x, y), RGB(0, 0, blues[i]))
            << "stripe " << i << " at (" << x << ", " << y << "): got " << Rgb(surface.Pixel(x, y));
      }
    }
  }
}

TEST(GradientPaint, SmallControlsDrawNoMoreBandsThanTheirExtent) {
  {
    // 10 rows and 16 steps: 10 bands, one a row, blue 0, 10, ..., 90.
    TGradient gradient;
    SetSize(gradient, 7, 10);
    gradient.SetColor(RGB(0, 0, 0));
    gradient.SetColor2(RGB(0, 0, 90));
    Surface surface(7, 10);
    gradient.Paint(surface.Dc());
    for (int y = 0; y < 10; ++y) {
      EXPECT_EQ(surface.Pixel(3, y), RGB(0, 0, 10 * y)) << "case: gsVertical 7x10, row " << y << ": got "
                                                        << Rgb(surface.Pixel(3, y));
    }
  }
  {
    // gsSquare at 3 x 1 has an extent of 1: two bands, the start colour at the left and the end colour in
    // the middle (with 16 bands the left pixel would get band 7's colour).
    TGradient gradient;
    SetSize(gradient, 3, 1);
    gradient.SetStyle(gsSquare);
    gradient.SetColor(RGB(200, 0, 0));
    gradient.SetColor2(RGB(0, 0, 200));
    Surface surface(3, 1);
    gradient.Paint(surface.Dc());
    EXPECT_EQ(surface.Pixel(0, 0), RGB(200, 0, 0)) << "case: gsSquare 3x1 left pixel: got " << Rgb(surface.Pixel(0, 0));
    EXPECT_EQ(surface.Pixel(1, 0), RGB(0, 0, 200)) << "case: gsSquare 3x1 middle pixel: got " << Rgb(surface.Pixel(1, 0));
  }
}

TEST(GradientPaint, PaintsOnlyTheBandsWithTheGivenPenMode) {
  // With pmNop every shape leaves the surface alone: any pixel that changes was drawn some other way
  // (a background fill, a frame).
  for (TGradientStyle style : {gsVertical, gsHorizontal, gsCircle, gsSquare, gsRectangle}) {
    TGradient gradient;
    SetSize(gradient, 64, 40);
    gradient.SetStyle(style);
    Surface surface(64, 40);
    tk::Canvas canvas(surface.Dc());
    gradient.DrawGradient(canvas, tk::pmNop);
    int changed = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 64; ++x) changed += surface.Pixel(x, y) != kUntouched;
    }
    EXPECT_EQ(changed, 0) << "case: " << StyleName(style) << ": pixels changed under pmNop";
    EXPECT_EQ(canvas.Pen.Mode, tk::pmCopy) << "case: " << StyleName(style) << ": pen mode after the bands";
  }
}

TEST(GradientPaint, LeavesWhatNoBandCoversAsItWas) {
  // Nothing fills the area first. A square's half-side is half the larger side rounded down, so at an odd
  // width the right-most column lies outside every band and keeps what the surface held.
  TGradient gradient;
  SetSize(gradient, 61, 37);
  gradient.SetStyle(gsSquare);
  Surface surface(61, 37);
  gradient.Paint(surface.Dc());
  for (int y = 0; y < 37; ++y) {
    EXPECT_EQ(surface.Pixel(60, y), kUntouched) << "column 60, row " << y << ": got " << Rgb(surface.Pixel(60, y));
    EXPECT_NE(surface.Pixel(59, y), kUntouched) << "column 59, row " << y << " was not painted";
  }
}

// ---- Canvas state, OnPaint, system colours

TEST(GradientCanvas, LeavesClearPenAndSolidBrushInTheEndColour) {
  // Whatever the canvas held before, and with a system colour at the end: the brush keeps the resolved
  // plain colour of the last band.
  Surface surface(50, 30);
  for (TGradientStyle style : {gsVertical, gsCircle}) {
    TGradient gradient;
    SetSize(gradient, 50, 30);
    gradient.SetStyle(style);
    gradient.SetColor2(core::SystemColorRef(COLOR_HIGHLIGHT));
    tk::Canvas canvas(surface.Dc());
    canvas.Pen.Mode = tk::pmXor;
    canvas.Pen.Width = 5;
    canvas.Pen.Style = tk::psDash;
    canvas.Brush.Style = tk::bsClear;
    canvas.Brush.Color = RGB(9, 9, 9);
    gradient.DrawGradient(canvas, tk::pmMerge);
    SCOPED_TRACE(std::string("case: ") + StyleName(style));
    EXPECT_EQ(canvas.Pen.Style, tk::psClear);
    EXPECT_EQ(canvas.Pen.Width, 0);
    EXPECT_EQ(canvas.Pen.Mode, tk::pmCopy);
    EXPECT_EQ(canvas.Brush.Style, tk::bsSolid);
    EXPECT_EQ(static_cast<COLORREF>(canvas.Brush.Color), ::GetSysColor(COLOR_HIGHLIGHT))
        << "brush colour " << Rgb(static_cast<COLORREF>(canvas.Brush.Color));
  }
}

TEST(GradientOnPaint, RunsAfterTheBandsOnEveryPaintWithTheControlAsSender) {
  TGradient gradient;
  SetSize(gradient, 120, 80);
  gradient.SetColor(RGB(200, 30, 30));
  gradient.SetColor2(RGB(30, 30, 200));
  const COLORREF marker = RGB(17, 250, 17);

  struct Seen {
    TGradient* sender = nullptr;
    bool hadCanvas = false;
    tk::TPenStyle penStyle = tk::psSolid;
    int penWidth = -1;
    tk::TPenMode penMode = tk::pmNop;
    tk::TBrushStyle brushStyle = tk::bsClear;
    tk::TColor brushColor = 0;
  };
  std::vector<Seen> calls;
  gradient.OnPaint = [&](TGradient& sender) {
    Seen seen;
    seen.sender = &sender;
    tk::Canvas* canvas = sender.CurrentCanvas();
    seen.hadCanvas = canvas != nullptr;
    if (canvas) {
      seen.penStyle = canvas->Pen.Style;
      seen.penWidth = canvas->Pen.Width;
      seen.penMode = canvas->Pen.Mode;
      seen.brushStyle = canvas->Brush.Style;
      seen.brushColor = canvas->Brush.Color;
      // Over band 0 and, in the control's own coordinates, from its top-left corner.
      canvas->Brush.Color = static_cast<tk::TColor>(marker);
      canvas->Rectangle(0, 0, 10, 6);
    }
    calls.push_back(seen);
  };

  Surface surface(120, 80);
  gradient.Paint(surface.Dc());
  gradient.Paint(surface.Dc());

  ASSERT_EQ(calls.size(), 2u) << "the handler runs once per paint";
  for (const Seen& seen : calls) {
    EXPECT_EQ(seen.sender, &gradient) << "sender is not the control";
    ASSERT_TRUE(seen.hadCanvas) << "no canvas during the handler";
    EXPECT_EQ(seen.penStyle, tk::psClear);
    EXPECT_EQ(seen.penWidth, 0);
    EXPECT_EQ(seen.penMode, tk::pmCopy);
    EXPECT_EQ(seen.brushStyle, tk::bsSolid);
    EXPECT_EQ(static_cast<COLORREF>(seen.brushColor), RGB(30, 30, 200)) << "the handler's brush starts in the end colour";
  }
  EXPECT_EQ(gradient.CurrentCanvas(), nullptr) << "canvas still reachable after the paint";
  EXPECT_EQ(surface.Pixel(5, 3), marker) << "the handler's drawing is not on top: got " << Rgb(surface.Pixel(5, 3));
  EXPECT_EQ(surface.Pixel(15, 3), RGB(200, 30, 30)) << "band 0 next to the marker: got " << Rgb(surface.Pixel(15, 3));
}

TEST(GradientColours, SystemColoursResolveAtEveryPaint) {
  TGradient gradient;
  SetSize(gradient, 40, 32);
  gradient.SetColor(core::clBtnFace);
  gradient.SetColor2(core::SystemColorRef(COLOR_HIGHLIGHT));
  Surface surface(40, 32);
  gradient.Paint(surface.Dc());
  EXPECT_EQ(surface.Pixel(20, 0), ::GetSysColor(COLOR_BTNFACE)) << "top row: got " << Rgb(surface.Pixel(20, 0));
  EXPECT_EQ(surface.Pixel(20, 31), ::GetSysColor(COLOR_HIGHLIGHT)) << "bottom row: got " << Rgb(surface.Pixel(20, 31));

  // A change of the scheme shows at the next paint, without touching the control.
  const COLORREF changed = ::GetSysColor(COLOR_BTNFACE) == RGB(12, 34, 56) ? RGB(56, 34, 12) : RGB(12, 34, 56);
  const e2e::SystemColours scheme({{COLOR_BTNFACE, changed}});
  ASSERT_TRUE(scheme.Ok());
  ASSERT_EQ(::GetSysColor(COLOR_BTNFACE), changed);
  gradient.Paint(surface.Dc());
  EXPECT_EQ(surface.Pixel(20, 0), changed) << "top row after the scheme changed: got " << Rgb(surface.Pixel(20, 0));
}

// ---- Properties and repaint requests

TEST(GradientProperties, NewControlHasTheDefaults) {
  TGradient gradient;
  EXPECT_EQ(gradient.Steps(), 16);
  EXPECT_EQ(gradient.Color(), core::clWhite);
  EXPECT_EQ(gradient.Color2(), core::clBlack);
  EXPECT_EQ(gradient.Style(), gsVertical);
  EXPECT_FALSE(gradient.OnPaint);
  EXPECT_EQ(gradient.CurrentCanvas(), nullptr);
}

TEST(GradientProperties, StepsWritesAreClampedTo2Through255) {
  const struct {
    int written, stored;
  } cases[] = {{INT_MIN, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {17, 17}, {254, 254}, {255, 255}, {256, 255}, {INT_MAX, 255}};
  for (const auto& c : cases) {
    TGradient gradient;
    gradient.SetSteps(c.written);
    EXPECT_EQ(gradient.Steps(), c.stored) << "case: Steps written " << c.written;
  }
}

// A visible window of our own class to host controls, its client area of the given size.
class HostForm : public tk::Form {
 public:
  HostForm(int clientWidth, int clientHeight) {
    CreateArgs args;
    args.text = "Gradient test";
    args.bounds = tk::Bounds{20, 20, clientWidth, clientHeight};
    args.clientSize = true;
    Create(args);
  }
  void ShowAndSettle() {
    Show(SW_SHOWNOACTIVATE);
    PumpMessages();
  }
  static void PumpMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  // The bounding box of the window's pending repaint, empty when none is pending.
  RECT PendingRepaint() const {
    RECT r{};
    if (!::GetUpdateRect(Handle(), &r, FALSE)) return RECT{0, 0, 0, 0};
    return r;
  }
};

std::string RectText(const RECT& r) {
  std::ostringstream s;
  s << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
  return s.str();
}

TEST(GradientProperties, OnlyAChangedValueRequestsARepaintOfTheWholeControl) {
  struct Case {
    const char* name;
    std::function<void(TGradient&)> before;  // brings the control to the starting value, then it settles
    std::function<void(TGradient&)> write;
    bool repaint;
    std::function<bool(const TGradient&)> stored;
  };
  const Case cases[] = {
      {"Steps 16 written again", nullptr, [](TGradient& g) { g.SetSteps(16); }, false,
       [](const TGradient& g) { return g.Steps() == 16; }},
      {"Steps 16 -> 40", nullptr, [](TGradient& g) { g.SetSteps(40); }, true,
       [](const TGradient& g) { return g.Steps() == 40; }},
      {"Steps 16 -> 0 (stored as 2)", nullptr, [](TGradient& g) { g.SetSteps(0); }, true,
       [](const TGradient& g) { return g.Steps() == 2; }},
      {"Steps 255 written again", [](TGradient& g) { g.SetSteps(255); }, [](TGradient& g) { g.SetSteps(255); }, false,
       [](const TGradient& g) { return g.Steps() == 255; }},
      // Another value is clamped after the comparison, so it asks for a repaint even when it clamps to the
      // current one.
      {"Steps 255 -> 300", [](TGradient& g) { g.SetSteps(255); }, [](TGradient& g) { g.SetSteps(300); }, true,
       [](const TGradient& g) { return g.Steps() == 255; }},
      {"Color2 clBlack written again", nullptr, [](TGradient& g) { g.SetColor2(core::clBlack); }, false,
       [](const TGradient& g) { return g.Color2() == core::clBlack; }},
      {"Color2 clBlack -> clNavy", nullptr, [](TGradient& g) { g.SetColor2(core::clNavy); }, true,
       [](const TGradient& g) { return g.Color2() == core::clNavy; }},
      {"Style gsVertical written again", nullptr, [](TGradient& g) { g.SetStyle(gsVertical); }, false,
       [](const TGradient& g) { return g.Style() == gsVertical; }},
      {"Style gsVertical -> gsCircle", nullptr, [](TGradient& g) { g.SetStyle(gsCircle); }, true,
       [](const TGradient& g) { return g.Style() == gsCircle; }},
      {"Color clWhite written again", nullptr, [](TGradient& g) { g.SetColor(core::clWhite); }, false,
       [](const TGradient& g) { return g.Color() == core::clWhite; }},
      {"Color clWhite -> clBlue", nullptr, [](TGradient& g) { g.SetColor(core::clBlue); }, true,
       [](const TGradient& g) { return g.Color() == core::clBlue; }},
  };

  HostForm host(300, 200);
  host.ShowAndSettle();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("case: ") + c.name);
    TGradient gradient;
    tk::PaintBox::CreateArgs args;
    args.parent = &host;
    args.bounds = tk::Bounds{10, 20, 150, 100};
    gradient.Create(args);
    if (c.before) c.before(gradient);
    ::ValidateRect(host.Handle(), nullptr);
    const RECT settled = host.PendingRepaint();
    ASSERT_TRUE(::IsRectEmpty(&settled)) << "repaint pending before the write " << RectText(settled);
    c.write(gradient);
    const RECT pending = host.PendingRepaint();
    if (c.repaint) {
      const RECT& box = gradient.BoundsRect();
      EXPECT_TRUE(::EqualRect(&pending, &box)) << "pending repaint " << RectText(pending) << ", control "
                                               << RectText(box);
    } else {
      EXPECT_TRUE(::IsRectEmpty(&pending)) << "pending repaint " << RectText(pending);
    }
    EXPECT_TRUE(c.stored(gradient)) << "stored value differs";
  }
}

// ---- In a window: filling the client area above a bottom panel, repainted on every resize

TEST(GradientInWindow, FillsTheAreaAboveThePanelAndRepaintsWhollyOnResize) {
  HostForm host(400, 300);
  TGradient gradient;
  tk::PaintBox::CreateArgs gradientArgs;
  gradientArgs.parent = &host;
  gradientArgs.bounds = tk::Bounds{0, 0, 400, 251};
  gradient.Create(gradientArgs);
  gradient.SetAlign(tk::Align::Client);
  gradient.SetStyle(gsHorizontal);  // a width change moves every band
  gradient.SetColor(core::clBlue);
  gradient.SetColor2(RGB(255, 255, 0));
  gradient.SetSteps(12);
  tk::Panel panel;
  tk::Panel::CreateArgs panelArgs;
  panelArgs.parent = &host;
  panelArgs.bounds = tk::Bounds{0, 0, 400, 49};
  panelArgs.color = core::clNavy;
  panel.Create(panelArgs);
  panel.SetAlign(tk::Align::Bottom);
  host.ShowAndSettle();

  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(host.Handle(), GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrA(host.Handle(), GWL_EXSTYLE));
  // Horizontal bands move with the width; vertical ones with the height, across the rows in which the
  // window is painted piece by piece.
  const struct { TGradientStyle style; SIZE size; } cases[] = {
      {gsHorizontal, {400, 300}}, {gsHorizontal, {640, 360}}, {gsHorizontal, {300, 200}},
      {gsHorizontal, {500, 420}}, {gsVertical, {500, 420}},   {gsVertical, {400, 333}}};
  for (const auto& c : cases) {
    const SIZE& size = c.size;
    gradient.SetStyle(c.style);
    std::ostringstream name;
    name << "case: " << (c.style == gsVertical ? "vertical" : "horizontal") << ", client " << size.cx << "x"
         << size.cy;
    SCOPED_TRACE(name.str());
    RECT outer{0, 0, size.cx, size.cy};
    ::AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    ::SetWindowPos(host.Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::UpdateWindow(host.Handle());
    HostForm::PumpMessages();

    RECT client, panelRect;
    ::GetClientRect(host.Handle(), &client);
    ::GetWindowRect(panel.Handle(), &panelRect);
    ::MapWindowPoints(nullptr, host.Handle(), reinterpret_cast<POINT*>(&panelRect), 2);
    const RECT want{0, 0, client.right, panelRect.top};
    ASSERT_TRUE(::EqualRect(&gradient.BoundsRect(), &want))
        << "gradient " << RectText(gradient.BoundsRect()) << ", area above the panel " << RectText(want);
    ASSERT_EQ(panelRect.bottom, client.bottom) << "panel not at the bottom";

    const testsupport::ClientCapture shown(host.Handle(), want);
    const Comparison cmp =
        CompareWithBands(shown.Pixels(), ExpectedBands(gradient), gradient.Width(), gradient.Height());
    EXPECT_EQ(cmp.mismatches, 0) << "pixels on the screen differing from the bands:" << cmp.firstFew;
  }
}

}  // namespace
