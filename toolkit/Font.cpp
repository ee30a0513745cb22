// Fonts at the screen's DPI, and the room a line of text takes in one.
#include "toolkit/Font.h"

#include "core/Error.h"
#include "toolkit/Display.h"

namespace tk {

// Creates fonts at a height scaled from design pixels, so -11 at 192 DPI becomes -22, and measures
// single lines of text on a screen DC. A font that cannot be created raises an exception, so a
// Font built from a Spec holds a handle.
Font::Font(const Spec& spec) {
  const HFONT font = ::CreateFontA(Scale(spec.height), 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                   FALSE, spec.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, spec.name.c_str());
  if (!font) throw core::Error("Cannot create the font \"" + spec.name + "\".");
  font_.Reset(font);
}

SIZE TextExtent(HFONT font, const std::string& text, bool prefixes) {
  platform::WindowDC screen(nullptr);
  // Declared after the DC, so it is destroyed while the DC still exists.
  platform::SelectObjectScope selected(screen.Get(),
                                       font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  RECT box{0, 0, 0, 0};
  ::DrawTextA(screen.Get(), text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_SINGLELINE | (prefixes ? 0 : DT_NOPREFIX));
  return SIZE{box.right - box.left, box.bottom - box.top};
}

}  // namespace tk
