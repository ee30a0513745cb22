// Windowless controls painted by their container.
#include "toolkit/Graphics.h"

#include <cstdint>
#include <cstring>

#include "core/Rle8.h"

namespace tk {

// ---- Canvas

namespace {

int Rop2(TPenMode mode) {
  switch (mode) {
    case pmBlack: return R2_BLACK;
    case pmWhite: return R2_WHITE;
    case pmNop: return R2_NOP;
    case pmNot: return R2_NOT;
    case pmNotCopy: return R2_NOTCOPYPEN;
    case pmXor: return R2_XORPEN;
    case pmNotXor: return R2_NOTXORPEN;
    case pmMerge: return R2_MERGEPEN;
    case pmMask: return R2_MASKPEN;
    case pmCopy:
    default: return R2_COPYPEN;
  }
}

int PenStyle(TPenStyle style) {
  switch (style) {
    case psDash: return PS_DASH;
    case psDot: return PS_DOT;
    case psClear: return PS_NULL;
    case psSolid:
    default: return PS_SOLID;
  }
}

}  // namespace

template <typename Draw>
void Canvas::WithTools(Draw draw) {
  ::SetROP2(dc_, Rop2(Pen.Mode));
  platform::GdiObject<HPEN> pen;
  if (Pen.Style != psClear) pen.Reset(::CreatePen(PenStyle(Pen.Style), Pen.Width, ColorToRGB(Pen.Color)));
  // The DC brush is recoloured in place: no brush object per shape.
  const HGDIOBJ brush = Brush.Style == bsClear ? ::GetStockObject(NULL_BRUSH) : ::GetStockObject(DC_BRUSH);
  if (Brush.Style != bsClear) ::SetDCBrushColor(dc_, ColorToRGB(Brush.Color));
  platform::SelectObjectScope penScope(dc_, pen ? static_cast<HGDIOBJ>(pen.Get()) : ::GetStockObject(NULL_PEN));
  platform::SelectObjectScope brushScope(dc_, brush);
  draw();
}

// GDI draws a shape without outline one pixel short at the right and bottom. A clear pen should drop the
// outline, not a column of the shape: a box as wide as the control must still reach its last column.
int Canvas::ClearPenGrowth() const { return Pen.Style == psClear ? 1 : 0; }

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  const int grow = ClearPenGrowth();
  WithTools([&] { ::Rectangle(dc_, x1, y1, x2 + grow, y2 + grow); });
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
  const int grow = ClearPenGrowth();
  WithTools([&] { ::Ellipse(dc_, x1, y1, x2 + grow, y2 + grow); });
}

// ---- Label

void Label::Create(const CreateArgs& args) {
  caption_ = args.text;
  color_ = args.color;
  wordWrap_ = args.wordWrap;
  fixedSize_ = args.fixedSize;
  if (args.font) {
    font_ = Font(*args.font);
  } else if (args.bold && args.parent && args.parent->FontHandle()) {
    LOGFONTA lf{};
    ::GetObjectA(args.parent->FontHandle(), sizeof(lf), &lf);
    lf.lfWeight = FW_BOLD;
    Font::Spec spec;
    spec.name = lf.lfFaceName;
    spec.height = ::MulDiv(lf.lfHeight, 96, ScreenDpi());
    spec.bold = true;
    spec.charset = lf.lfCharSet;
    font_ = Font(spec);
  }
  Attach(*args.parent, ScaledRect(args.bounds));
  if (!fixedSize_) AutoSize();
}

HFONT Label::FontHandle() const {
  if (font_.Get()) return font_.Get();
  return Parent() ? Parent()->FontHandle() : nullptr;
}

void Label::AutoSize() {
  const SIZE text = TextExtent(FontHandle(), caption_);
  const SIZE extra = Extra();
  RECT r = BoundsRect();
  r.right = r.left + text.cx + extra.cx;
  r.bottom = r.top + text.cy + extra.cy;
  SetBoundsRect(r);
}

void Label::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (!fixedSize_) AutoSize();
  Invalidate();
}

void Label::DrawCaption(HDC dc, const RECT& box, COLORREF color) {
  platform::SelectObjectScope font(
      dc, FontHandle() ? static_cast<HGDIOBJ>(FontHandle()) : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, color);
  RECT r = box;
  ::DrawTextA(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r,
              DT_NOPREFIX | DT_NOCLIP | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE));
}

COLORREF Label::ShownColor() const {
  return HighContrast() ? ::GetSysColor(COLOR_WINDOWTEXT) : ColorToRGB(color_);
}

void Label::Paint(HDC dc) { DrawCaption(dc, BoundsRect(), ShownColor()); }

RECT Label::PaintRect() const {
  // Glyphs may overhang their advance width (antialiased or substituted fonts draw a pixel or two past
  // the measured extent); a transparent label loses nothing by drawing there.
  RECT r = BoundsRect();
  r.right += Scale(8);
  r.bottom += Scale(2);
  return r;
}

// ---- ShadowLabel

void ShadowLabel::Create(const CreateArgs& args) {
  shadowColor_ = args.shadowColor;
  shadowSize_ = args.shadowSize;
  Label::Create(args);
}

SIZE ShadowLabel::Extra() const { return SIZE{Scale(shadowSize_), Scale(shadowSize_)}; }

void ShadowLabel::Paint(HDC dc) {
  // The shadow sits towards the top left: it is drawn at the box's corner and the text further in. High
  // contrast has no shadows: they only blur the text.
  const int offset = Scale(shadowSize_);
  RECT shadowBox = BoundsRect();
  if (!HighContrast()) DrawCaption(dc, shadowBox, ColorToRGB(shadowColor_));
  RECT textBox = shadowBox;
  ::OffsetRect(&textBox, offset, offset);
  DrawCaption(dc, textBox, ShownColor());
}

// ---- Image

namespace {

// The picture as a DIB section, which keeps its own colours on any display. setup.exe's pictures are
// stored run-length coded (a third of their size), and the system makes a DIB section only of an
// uncompressed bitmap: such a picture is decoded here into one; any other bitmap the system loads. nullptr
// when the resource is missing or its codes are damaged.
HBITMAP LoadPicture(int resource) {
  const HMODULE module = ::GetModuleHandleA(nullptr);
  const HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(resource), RT_BITMAP);
  const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const auto* info = loaded ? static_cast<const BITMAPINFOHEADER*>(::LockResource(loaded)) : nullptr;
  const DWORD size = info ? ::SizeofResource(module, found) : 0;
  if (!info || size < sizeof(BITMAPINFOHEADER) || info->biSize != sizeof(BITMAPINFOHEADER) ||
      info->biCompression != BI_RLE8 || info->biBitCount != 8) {
    return static_cast<HBITMAP>(
        ::LoadImageA(module, MAKEINTRESOURCEA(resource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  }
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } plain{};
  const DWORD colors = info->biClrUsed ? info->biClrUsed : 256;
  const std::size_t codesAt = sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD);
  if (colors > 256 || size < codesAt || info->biWidth <= 0 || info->biHeight <= 0) return nullptr;
  std::memcpy(&plain, info, codesAt);
  plain.header.biCompression = BI_RGB;
  plain.header.biSizeImage = 0;
  void* bits = nullptr;
  HBITMAP bitmap =
      ::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&plain), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && !core::DecodeRle8(reinterpret_cast<const std::uint8_t*>(info) + codesAt, size - codesAt,
                                  info->biWidth, info->biHeight, static_cast<std::uint8_t*>(bits))) {
    ::DeleteObject(bitmap);
    bitmap = nullptr;
  }
  return bitmap;
}

}  // namespace

void Image::Create(const CreateArgs& args) {
  bitmap_.Reset(LoadPicture(args.bitmapResource));
  BITMAP info{};
  if (bitmap_) ::GetObjectA(bitmap_.Get(), sizeof(info), &info);
  size_ = SIZE{info.bmWidth, info.bmHeight};
  const int left = Scale(args.bounds.left), top = Scale(args.bounds.top);
  Attach(*args.parent, RECT{left, top, left + Scale(size_.cx), top + Scale(size_.cy)});
}

void Image::Paint(HDC dc) {
  if (!bitmap_) return;
  platform::MemoryDC source(::CreateCompatibleDC(dc));
  platform::SelectObjectScope select(source.Get(), bitmap_.Get());
  const RECT& r = BoundsRect();
  if (r.right - r.left == size_.cx && r.bottom - r.top == size_.cy) {
    ::BitBlt(dc, r.left, r.top, size_.cx, size_.cy, source.Get(), 0, 0, SRCCOPY);
  } else {
    ::SetStretchBltMode(dc, HALFTONE);
    ::StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, source.Get(), 0, 0, size_.cx, size_.cy,
                 SRCCOPY);
  }
}

// ---- Bevel

void Bevel::Create(const CreateArgs& args) { Attach(*args.parent, ScaledRect(args.bounds)); }

void Bevel::Paint(HDC dc) {
  RECT r = BoundsRect();
  ::DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
}

// ---- PaintBox

void PaintBox::Create(const CreateArgs& args) {
  Attach(*args.parent, ScaledRect(args.bounds));
  if (args.align != Align::None) SetAlign(args.align);
}

void PaintBox::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Invalidate();
}

void PaintBox::Paint(HDC dc) {
  // The canvas's origin is the control's top-left corner.
  platform::SavedDCState state(dc);
  POINT origin;
  ::GetViewportOrgEx(dc, &origin);
  ::SetViewportOrgEx(dc, origin.x + BoundsRect().left, origin.y + BoundsRect().top, nullptr);
  Canvas canvas(dc);
  PaintCanvas(canvas);
}

}  // namespace tk
