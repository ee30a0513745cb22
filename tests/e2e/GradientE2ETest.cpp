// The real setup.exe's background as the screen shows it: every band of the main window's gradient in its
// colour, maximised, restored to its designed size and maximised again.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/GradientGeometry.h"
#include "tests/support/Driver.h"
#include "tests/support/Capture.h"

namespace {

// Strips of the client area that hold no text and no picture: left of the texts, which start at 24
// design pixels, and right of everything, which ends before 780 design pixels.
constexpr int kStripWidth = 20;
constexpr int kContentRight = 780;

std::string Rgb(COLORREF c) {
  std::ostringstream s;
  s << "(" << int(GetRValue(c)) << ", " << int(GetGValue(c)) << ", " << int(GetBValue(c)) << ")";
  return s.str();
}

// The main window's client area above its bottom panel (the Install button's parent), in client pixels.
bool GradientArea(HWND main, RECT* area) {
  HWND install = e2e::FindChild(main, "Button", "&Install");
  HWND panel = install ? GetParent(install) : nullptr;
  RECT client, panelRect;
  if (!panel || panel == main || !GetClientRect(main, &client) || !GetWindowRect(panel, &panelRect)) return false;
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&panelRect), 2);
  *area = RECT{0, 0, client.right, panelRect.top};
  return true;
}

// Compares both side strips of the gradient area, every row on the screen, with the bands of the main
// window's setting (blue to navy, 16 steps, vertical) at the area's current size. Empty when all match,
// else the first few differences.
std::string CompareWithBands(HWND main) {
  RECT area;
  if (!GradientArea(main, &area)) return "the bottom panel was not found";
  const int w = area.right, h = area.bottom;
  if (w <= kStripWidth || h <= 0) return "gradient area too small";
  const int dpi = GetDeviceCaps(platform::WindowDC(nullptr).Get(), LOGPIXELSX);
  const int rightStrip = std::max(w - kStripWidth, MulDiv(kContentRight, dpi, 96));
  const std::vector<core::GradientBand> bands =
      core::ComputeGradientBands(w, h, 16, core::gsVertical, core::clBlue, core::clNavy);
  // At a high DPI the restored window reaches past the screen's edges: only the part on the screen counts.
  const testsupport::ClientCapture screen(main, area, testsupport::CaptureFrom::kScreen);
  if (!screen.Ok()) return "cannot copy the screen";
  const RECT& shown = screen.Area();
  if (shown.left > 0 || shown.top > 0 || shown.bottom - shown.top < h / 2) return "the gradient area is off the screen";

  std::ostringstream differences;
  int count = 0;
  std::size_t band = 0;
  for (int y = 0; y < shown.bottom; ++y) {
    // Each band shows from its first row down to where the next one starts.
    while (band + 1 < bands.size() && bands[band + 1].y1 <= y) ++band;
    const COLORREF want = bands[band].color;
    for (int x = 0; x < shown.right; x = (x + 1 == kStripWidth) ? std::max(x + 1, rightStrip) : x + 1) {
      const COLORREF got = screen.Pixel(x, y);
      if (got != want && ++count <= 5) {
        differences << "\n  client pixel (" << x << ", " << y << ") of band " << band << ": got " << Rgb(got)
                    << ", want " << Rgb(want);
      }
    }
  }
  if (count == 0) return "";
  std::ostringstream s;
  s << count << " pixels differ in the " << w << "x" << h << " gradient area:" << differences.str();
  return s.str();
}

class GradientE2ETest : public ::testing::Test {
 protected:
  // Window and screen coordinates in device pixels, as the installer (system DPI aware) uses them.
  void SetUp() override { SetProcessDPIAware(); }

  e2e::Distribution dist{std::nullopt};
  e2e::SetupProcess setup;
};

TEST_F(GradientE2ETest, EveryBandShowsItsColourMaximisedAndAfterResizing) {
  ASSERT_TRUE(setup.Start(dist.SetupExe(), "", dist.Dir())) << setup.Error();
  HWND main = setup.WaitForWindow(e2e::kMainCaption);
  ASSERT_NE(main, nullptr) << setup.Describe();

  const struct {
    const char* name;
    int showCommand;  // applied before the check; 0: as the window opened
    bool maximised;
  } steps[] = {
      {"as opened", 0, true},
      {"restored", SW_RESTORE, false},
      {"maximised again", SW_MAXIMIZE, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("case: ") + step.name);
    RECT before{};
    GetClientRect(main, &before);
    if (step.showCommand) {
      ShowWindowAsync(main, step.showCommand);
      ASSERT_TRUE(e2e::WaitUntil([&] {
        RECT now{};
        GetClientRect(main, &now);
        return e2e::IsMaximized(main) == step.maximised && now.right != before.right;
      })) << "window state did not change; " << setup.Describe();
    }
    EXPECT_EQ(e2e::IsMaximized(main), step.maximised);
    // The window repaints at its own pace: wait until the screen settles on the bands, then say what differs.
    std::string differences;
    e2e::WaitUntil([&] { return (differences = CompareWithBands(main)).empty(); });
    EXPECT_EQ(differences, "");
  }

  ASSERT_TRUE(e2e::Click(e2e::FindChild(main, "Button", "&Exit")));
  EXPECT_TRUE(setup.WaitForExit()) << setup.Describe();
}

}  // namespace
