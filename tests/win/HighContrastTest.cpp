// The installer's windows in high contrast: the system's colours instead of the gradient, the navy panel
// and the fixed label colours, the pictures as they are; a change of the setting or of the colours while
// a window is open repaints it. Wine keeps no high-contrast setting, so the test decides it for this
// process (tk::OverrideHighContrast) and tells the windows as the system would.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Driver.h"
#include "tests/support/Capture.h"
#include "tests/win/RunTestSupport.h"
#include "toolkit/Application.h"
#include "ui/win01.h"
#include "ui/win03.h"

namespace {

using ui::TForm1;
using ui::TForm3;

std::string Rgb(COLORREF c) {
  std::ostringstream s;
  s << "(" << int(GetRValue(c)) << ", " << int(GetGValue(c)) << ", " << int(GetBValue(c)) << ")";
  return s.str();
}

// What a window shows on the screen now, in its client coordinates. At a high DPI the main window reaches
// past the screen's edge; what it holds there is never painted anew, so only the part on the screen counts.
class Shown {
 public:
  explicit Shown(HWND window) : capture_(window) {}
  COLORREF Pixel(int x, int y) const { return capture_.Pixel(x, y); }
  int Count(const RECT& box, COLORREF colour) const {
    RECT shown;
    if (!IntersectRect(&shown, &box, &capture_.OnScreen())) return 0;
    int count = 0;
    for (int y = shown.top; y < shown.bottom; ++y)
      for (int x = shown.left; x < shown.right; ++x) count += Pixel(x, y) == colour;
    return count;
  }

 private:
  testsupport::ClientCapture capture_;
};

// The colours a window should show in the state it is in.
struct Scheme {
  bool highContrast;
  COLORREF window, text, highlight;
};

// One thing on the screen: "" when it shows what the scheme wants, else what differs.
struct Probe {
  std::string what;
  HWND window;
  std::function<std::string(const Shown&, const Scheme&)> check;
};

std::string PixelIs(const Shown& shown, POINT at, COLORREF want) {
  const COLORREF got = shown.Pixel(at.x, at.y);
  return got == want ? "" : "pixel (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") is " + Rgb(got) +
                                ", not " + Rgb(want);
}

// Text drawn in colour shows in the box, text in other does not.
std::string TextIn(const Shown& shown, const RECT& box, COLORREF colour, COLORREF other) {
  if (shown.Count(box, colour) == 0) return "no text in " + Rgb(colour);
  if (shown.Count(box, other) != 0) return "text in " + Rgb(other);
  return "";
}

// A background probe: the designed colour normally, the window colour in high contrast.
Probe Background(const std::string& what, HWND window, POINT at, COLORREF designed) {
  return Probe{what, window, [=](const Shown& s, const Scheme& scheme) {
                 return PixelIs(s, at, scheme.highContrast ? scheme.window : designed);
               }};
}

// A text probe: the text's own colour normally, the window text colour in high contrast.
Probe Text(const std::string& what, HWND window, RECT box, COLORREF designed) {
  return Probe{what, window, [=](const Shown& s, const Scheme& scheme) {
                 return scheme.highContrast ? TextIn(s, box, scheme.text, designed)
                                            : TextIn(s, box, designed, scheme.text);
               }};
}

// A picture's probe: a point of it shows the same in both states.
Probe Picture(const std::string& what, HWND window, POINT at) {
  auto designed = std::make_shared<std::optional<COLORREF>>();
  return Probe{what, window, [=](const Shown& s, const Scheme& scheme) {
                 if (!scheme.highContrast && !*designed) *designed = s.Pixel(at.x, at.y);
                 return *designed ? PixelIs(s, at, **designed) : std::string("never seen without high contrast");
               }};
}

RECT ClientBox(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r;
}

// Every probe's difference, one a line; empty when the screen shows the scheme.
std::string Differences(const std::vector<Probe>& probes, const Scheme& scheme) {
  std::string all;
  for (const Probe& p : probes) {
    const std::string difference = p.check(Shown(p.window), scheme);
    if (!difference.empty()) all += "\n  " + p.what + ": " + difference;
  }
  return all;
}

constexpr COLORREF kBlue = RGB(0, 0, 255), kNavy = RGB(0, 0, 128), kAqua = RGB(0, 255, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255), kGray = RGB(128, 128, 128);

class HighContrastTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tk::Application().Initialize(); }
  void TearDown() override { tk::OverrideHighContrast(std::nullopt); }

  // Walks one window through the states: as designed, high contrast turned on, the colours changed, high
  // contrast turned off again; after each change the window must repaint by itself.
  void WalkThroughTheStates(tk::Form& form, const std::vector<Probe>& probes) {
    // Colours none of the designs use: a test that sees them knows where they came from.
    const Scheme first{true, RGB(0, 0, 0), RGB(255, 255, 0), RGB(0, 255, 0)};
    const Scheme second{true, RGB(48, 0, 64), RGB(255, 255, 0), RGB(0, 255, 0)};
    const e2e::SystemColours scheme(
        {{COLOR_WINDOW, first.window}, {COLOR_WINDOWTEXT, first.text}, {COLOR_HIGHLIGHT, first.highlight}});
    ASSERT_TRUE(scheme.Ok());
    std::optional<e2e::SystemColours> changed;
    const auto tell = [&form](bool on) {
      tk::OverrideHighContrast(on);
      SendMessageA(form.Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    };
    const struct {
      const char* name;
      std::function<void()> act;
      Scheme shows;
    } steps[] = {
        {"as designed", [] {}, Scheme{false, first.window, first.text, first.highlight}},
        {"high contrast turned on", [&] { tell(true); }, first},
        {"colours changed",
         [&] { changed.emplace(std::vector<std::pair<int, COLORREF>>{{COLOR_WINDOW, second.window}}); }, second},
        {"high contrast turned off", [&] { changed.reset(); tell(false); },
         Scheme{false, first.window, first.text, first.highlight}},
    };
    for (const auto& step : steps) {
      step.act();
      std::string differences;
      e2e::WaitUntil([&] {
        tk::Application().ProcessMessages();
        return (differences = Differences(probes, step.shows)).empty();
      }, 5000);
      EXPECT_EQ(differences, "") << "step: " << step.name;
    }
  }
};

TEST_F(HighContrastTest, TheMainWindowPaintsWithTheSystemsColours) {
  TForm1 form({});
  form.Memo1.SetVisible(true);
  form.Memo1.AddLine("copying file tarnwick.exe .. Ok");
  form.Show(SW_SHOWMAXIMIZED);
  const RECT panel = ClientBox(form.Panel1.Handle());
  const RECT label17 = ClientBox(form.Label17.Handle());
  const RECT picture = form.Image1.BoundsRect();
  const std::vector<Probe> probes = {
      Background("the background above the panel", form.Handle(), POINT{tk::Scale(4), tk::Scale(4)}, kBlue),
      Background("the panel", form.Panel1.Handle(), POINT{tk::Scale(4), panel.bottom - tk::Scale(4)}, kNavy),
      Probe{"the panel's top row", form.Panel1.Handle(),
            [](const Shown& s, const Scheme& scheme) {
              return PixelIs(s, POINT{tk::Scale(4), 0}, scheme.highContrast ? scheme.highlight : kNavy);
            }},
      Text("the heading", form.Handle(), form.Label1.BoundsRect(), kAqua),
      Text("a paragraph", form.Handle(), form.Label18.BoundsRect(), kWhite),
      Probe{"the title's shadow", form.Handle(),
            [box = form.RxLabel1.BoundsRect()](const Shown& s, const Scheme& scheme) {
              const int gray = s.Count(box, kGray);
              return (gray > 0) == !scheme.highContrast ? "" : std::to_string(gray) + " pixels of shadow";
            }},
      Text("the destination's label", form.Label17.Handle(), label17, kWhite),
      Background("behind the destination's label", form.Label17.Handle(), POINT{0, 0}, kNavy),
      // Below its only line, near its left edge: the log may reach past the screen.
      Background("the log", form.Memo1.Handle(), POINT{tk::Scale(2), ClientBox(form.Memo1.Handle()).bottom - 2}, kNavy),
      // Above the log, which lies on the picture.
      Picture("the picture", form.Handle(), POINT{(picture.left + picture.right) / 2, picture.top + tk::Scale(12)}),
  };
  WalkThroughTheStates(form, probes);
}

TEST_F(HighContrastTest, TheDialogPaintsWithTheSystemsColours) {
  TForm3 form(nullptr);
  form.Show();
  const RECT picture = form.Image1.BoundsRect();
  const std::vector<Probe> probes = {
      Background("the background", form.Handle(), POINT{tk::Scale(146), tk::Scale(120)}, GetSysColor(COLOR_BTNFACE)),
      // The captions are in the window text colour either way; what they stand on changes.
      Background("beside a check box's caption", form.CheckBox3.Handle(),
                 POINT{ClientBox(form.CheckBox3.Handle()).right - 2, 1}, GetSysColor(COLOR_BTNFACE)),
      Picture("the picture", form.Handle(),
              POINT{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2}),
  };
  WalkThroughTheStates(form, probes);
}

}  // namespace
