// Windowless controls painted by their container: labels (plain and with a drop shadow), pictures,
// bevels, and the paint box with its canvas.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Handles.h"
#include "toolkit/Container.h"
#include "toolkit/Font.h"
#include "toolkit/GraphicControl.h"

namespace tk {

enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmXor, pmNotXor, pmMerge, pmMask };
enum TPenStyle { psSolid, psDash, psDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

// Drawing on a DC in a control's own coordinates. Pen and brush are plain settings applied to each shape.
class Canvas {
 public:
  explicit Canvas(HDC dc) : dc_(dc) {}
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  struct PenSettings {
    TPenMode Mode = pmCopy;
    int Width = 1;
    TPenStyle Style = psSolid;
    TColor Color = 0;
  } Pen;
  struct BrushSettings {
    TBrushStyle Style = bsSolid;
    TColor Color = 0x00FFFFFF;
  } Brush;

  // Fill (and outline, unless the pen is clear) the box with corners (x1, y1) and (x2, y2), or the ellipse
  // inscribed in it. Either way the shape covers the columns x1 to x2 - 1 and the rows y1 to y2 - 1.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  HDC Handle() const { return dc_; }

 private:
  int ClearPenGrowth() const;
  template <typename Draw>
  void WithTools(Draw draw);
  HDC dc_;
};

class Label : public GraphicControl {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;            // width/height used only with fixedSize
    std::string text;
    TColor color = 0;
    const Font::Spec* font = nullptr;  // the container's font when null
    bool bold = false;        // with the container's font face and size
    bool wordWrap = false;
    bool fixedSize = false;   // otherwise the label takes the size of its text
  };
  void Create(const CreateArgs& args);
  const std::string& Caption() const { return caption_; }
  TColor TextColor() const { return color_; }
  // What the text is painted in now: its colour, or the window text colour in high contrast.
  COLORREF ShownColor() const;
  void SetCaption(const std::string& caption);
  void Paint(HDC dc) override;
  RECT PaintRect() const override;
  // A label that takes the size of its text needs that size; a fixed one wraps its text instead.
  WidthNeed CaptionNeed() const override { return fixedSize_ ? WidthNeed{} : WidthNeed{true, Width()}; }
  const Label* AsLabel() const override { return this; }

 protected:
  virtual SIZE Extra() const { return SIZE{0, 0}; }
  void DrawCaption(HDC dc, const RECT& box, COLORREF color);
  HFONT FontHandle() const;
  void AutoSize();

 private:
  std::string caption_;
  TColor color_ = 0;
  Font font_;
  bool wordWrap_ = false;
  bool fixedSize_ = false;
};

// A label with a drop shadow of `shadowSize` pixels towards the top left of its text.
class ShadowLabel : public Label {
 public:
  struct CreateArgs : Label::CreateArgs {
    TColor shadowColor = core::clGray;
    int shadowSize = 3;
  };
  void Create(const CreateArgs& args);
  void Paint(HDC dc) override;

 protected:
  SIZE Extra() const override;

 private:
  TColor shadowColor_ = core::clGray;
  int shadowSize_ = 3;
};

// A bitmap from the resources, shown at its own size (scaled with the screen's DPI).
class Image : public GraphicControl {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;  // left and top; the picture keeps its own size
    int bitmapResource = 0;
  };
  void Create(const CreateArgs& args);
  void Paint(HDC dc) override;

 private:
  platform::GdiObject<HBITMAP> bitmap_;
  SIZE size_{};
};

// A separator line: an etched line along the top of its box.
class Bevel : public GraphicControl {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;
  };
  void Create(const CreateArgs& args);
  void Paint(HDC dc) override;
};

// A control that its owner draws on a canvas; subclasses draw in PaintCanvas.
class PaintBox : public GraphicControl {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;
    Align align = Align::None;
  };
  void Create(const CreateArgs& args);
  void Paint(HDC dc) override;
  // The control's colour; a change repaints it.
  TColor Color() const { return color_; }
  void SetColor(TColor color);

 protected:
  virtual void PaintCanvas(Canvas& canvas) = 0;

 private:
  TColor color_ = core::clBtnFace;
};

}  // namespace tk
