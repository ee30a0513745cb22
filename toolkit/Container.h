// Windows of our own class that hold controls: they paint their windowless controls, hand notifications
// back to the child controls and lay out the aligned ones; the panel is the child one.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/Display.h"
#include "toolkit/GraphicControl.h"
#include "toolkit/Window.h"

namespace tk {

// A window of our own class: paints its background and its graphic controls through one off-screen
// buffer, hands notifications back to child controls, realigns aligned children on resize, and never lets
// an exception out of its window procedure.
class Container : public Window {
 public:
  Container* AsContainer() override { return this; }
  void AddGraphic(GraphicControl* control);
  void RemoveGraphic(GraphicControl* control);
  // Lays out the aligned child windows and graphic controls again (see Align).
  void Realign();
  const std::vector<GraphicControl*>& Graphics() const { return graphics_; }

  // Makes room for every caption that does not fit at the system's font and DPI (core::FitCaptions): its
  // control grows to the right and what it would reach on its rows moves along; aligned controls and
  // windows of no size (labels for the accessibility layer only) are left out. Returns the client width
  // that the controls need now, the container's own or more.
  int FitCaptions();

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // What the background is painted with now: its colour, or the window colour in high contrast.
  COLORREF BackgroundColor() const;
  // The font of the controls created in it.
  HFONT FontHandle() const { return font_; }

 protected:
  struct ClassArgs {
    Container* parent = nullptr;  // for a top-level window: its owner
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HICON icon = nullptr;
    RECT rect{};  // a child's in its parent's client area, a top-level window's on the screen
  };
  void CreateContainer(const ClassArgs& args);
  void SetDefaultFont(HFONT font) { font_ = font; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);
  void PaintTo(HDC dc, const RECT& area);
  // Fills a band of the background, under the graphic controls.
  virtual void PaintBackground(HDC dc, const RECT& band);

 private:
  static ATOM RegisterClassOnce();
  static LRESULT Reflect(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);

  std::vector<GraphicControl*> graphics_;
  TColor color_ = core::clBtnFace;
  HFONT font_ = nullptr;
};

// A child container: background colour, its own graphic controls, and tab navigation into its children.
// Its controls take its parent's font. In high contrast, where its colour is gone, a rule in the highlight
// colour along its top sets it apart.
class Panel : public Container {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;
    Align align = Align::None;
    TColor color = core::clBtnFace;
  };
  void Create(const CreateArgs& args);

 protected:
  void PaintBackground(HDC dc, const RECT& band) override;
};

}  // namespace tk
