// Fonts at the screen's DPI, and the room a line of text takes in one.
#pragma once

#include <windows.h>

#include <string>

#include "platform/Handles.h"

namespace tk {

class Font {
 public:
  struct Spec {
    std::string name = "MS Sans Serif";
    int height = -11;  // design pixels; negative: character height without internal leading
    bool bold = false;
    BYTE charset = DEFAULT_CHARSET;
  };
  Font() = default;
  explicit Font(const Spec& spec);
  HFONT Get() const { return font_.Get(); }

 private:
  platform::GdiObject<HFONT> font_;
};

// The size of one line of text in font (the system's GUI font when null), as DrawText lays it out. With
// prefixes, an '&' marks the next character as a mnemonic and takes no room, as in a control's caption.
SIZE TextExtent(HFONT font, const std::string& text, bool prefixes = false);

}  // namespace tk
