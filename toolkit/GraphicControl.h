// The base of controls without a window of their own, which their container paints.
#pragma once

#include <windows.h>

#include "toolkit/Display.h"
#include "toolkit/Window.h"

namespace tk {

class Container;
class Label;

// A control without a window of its own: its container paints it, in creation order, over the container's
// background and under every child window.
class GraphicControl {
 public:
  GraphicControl() = default;
  virtual ~GraphicControl();
  GraphicControl(const GraphicControl&) = delete;
  GraphicControl& operator=(const GraphicControl&) = delete;

  const RECT& BoundsRect() const { return rect_; }  // device pixels in the container's client area
  void SetBoundsRect(const RECT& rect);
  int Width() const { return rect_.right - rect_.left; }
  int Height() const { return rect_.bottom - rect_.top; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Invalidate() const;
  Container* Parent() const { return parent_; }

  // Draws into dc, whose origin is the container's client origin; the clip is PaintRect().
  virtual void Paint(HDC dc) = 0;
  // The area the control may draw on: its box, unless its content may reach a little beyond it.
  virtual RECT PaintRect() const { return rect_; }

  Align GetAlign() const { return align_; }
  void SetAlign(Align align);

  virtual WidthNeed CaptionNeed() const { return {}; }
  // This control as a text label, or nullptr (no run-time type information: see Window::AsContainer).
  virtual const Label* AsLabel() const { return nullptr; }

 protected:
  void Attach(Container& parent, const RECT& rect);

 private:
  Container* parent_ = nullptr;
  RECT rect_{};
  bool visible_ = true;
  Align align_ = Align::None;
};

}  // namespace tk
