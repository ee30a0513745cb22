// Window objects: the HWND owner base, our own window classes (containers that paint windowless controls
// and hand notifications back to the child controls), forms, fonts and DPI scaling.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Colors.h"
#include "toolkit/Handles.h"

namespace tk {

// Layout is designed at 96 DPI and scaled to the system DPI (the process is system-DPI aware).
int ScreenDpi();
int Scale(int designPixels);

// A rectangle in design pixels: left, top, width, height.
struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
};
RECT ScaledRect(const Bounds& b);

// Colours as controls store them; system colours are resolved when drawn.
using core::TColor;
COLORREF ColorToRGB(TColor color);

// Whether the user asked for high contrast (SPI_GETHIGHCONTRAST). Then the windows paint with the system's
// colours only: backgrounds in the window colour, text in the window text colour, the pictures as they
// are. Asked at every paint, so that a change shows with the next one. Wine keeps no such setting (it
// reports it off and refuses to set it): the tests and the demo decide it for their own process instead.
bool HighContrast();
void OverrideHighContrast(std::optional<bool> on);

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
  GdiObject<HFONT> font_;
};

// The size of one line of text in font (the system's GUI font when null), as DrawText lays it out. With
// prefixes, an '&' marks the next character as a mnemonic and takes no room, as in a control's caption.
SIZE TextExtent(HFONT font, const std::string& text, bool prefixes = false);

// What a control tells the layout about its caption at the system's font and DPI (see
// Container::FitCaptions).
struct WidthNeed {
  bool sizedToCaption = false;  // it takes the size of its caption: laid out, it had no width
  int needed = 0;               // the width its caption needs; 0: it keeps the width it has
};

class Container;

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

  enum class Align { None, Bottom, Client };
  Align GetAlign() const { return align_; }
  void SetAlign(Align align);

  virtual WidthNeed CaptionNeed() const { return {}; }

 protected:
  void Attach(Container& parent, const RECT& rect);

 private:
  Container* parent_ = nullptr;
  RECT rect_{};
  bool visible_ = true;
  Align align_ = Align::None;
};

// Owns one HWND and finds its object again from the handle (GWLP_USERDATA).
class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }
  static Window* FromHandle(HWND hwnd);

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  void SetFocus();
  std::string Text() const;
  void SetText(const std::string& text);
  void SetFont(HFONT font);

  virtual WidthNeed CaptionNeed() const { return {}; }

  // Notifications that the parent hands back to the control that sent them.
  virtual bool OnCommand(WORD /*code*/) { return false; }
  virtual HBRUSH OnCtlColor(HDC /*dc*/) { return nullptr; }

  // Alignment inside the parent for child windows (panels).
  GraphicControl::Align align = GraphicControl::Align::None;

 protected:
  friend class Container;  // links windows of our own class during their creation
  void Adopt(HWND hwnd);  // takes ownership and links the handle to this object
  void Detach();          // forgets the handle (the window is gone or going)
  void Destroy();

 private:
  HWND hwnd_ = nullptr;
};

// A child window of one of the system's control classes (BUTTON, EDIT, ...).
class Control : public Window {
 public:
  struct Args {
    HWND parent = nullptr;
    Bounds bounds;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;  // control id, for the default button of a form
  };

 protected:
  void CreateControl(const char* className, const Args& args);
};

// A window of our own class: paints its background and its graphic controls through one off-screen
// buffer, hands notifications back to child controls, realigns aligned children on resize, and never lets
// an exception out of its window procedure.
class Container : public Window {
 public:
  void AddGraphic(GraphicControl* control);
  void RemoveGraphic(GraphicControl* control);
  void AddAligned(Window* child);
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
  HFONT FontHandle() const { return font_; }
  void SetDefaultFont(HFONT font) { font_ = font; }

 protected:
  struct ClassArgs {
    HWND parent = nullptr;
    Bounds bounds;          // ignored for top-level windows that set rect directly
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HICON icon = nullptr;
    bool topLevel = false;
    RECT screenRect{};      // top-level windows: outer rectangle in screen pixels
  };
  void CreateContainer(const ClassArgs& args);
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);
  void PaintTo(HDC dc, const RECT& area);
  // Fills a band of the background, under the graphic controls.
  virtual void PaintBackground(HDC dc, const RECT& band);

 private:
  static ATOM RegisterClassOnce();
  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT Reflect(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);

  std::vector<GraphicControl*> graphics_;
  std::vector<Window*> aligned_;
  TColor color_ = core::clBtnFace;
  HFONT font_ = nullptr;
};

// A child container: background colour, its own graphic controls, and tab navigation into its children.
// In high contrast, where its colour is gone, a rule in the highlight colour along its top sets it apart.
class Panel : public Container {
 public:
  struct Args {
    HWND parent = nullptr;
    Bounds bounds;
    TColor color = core::clBtnFace;
    HFONT font = nullptr;
  };
  void Create(const Args& args);

 protected:
  void PaintBackground(HDC dc, const RECT& band) override;
};

// A top-level window.
class Form : public Container {
 public:
  enum ModalResult { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL };
  struct Args {
    std::string caption;
    Bounds bounds;             // outer size in design pixels; left/top used unless centred
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    bool clientSize = false;   // bounds give the client area rather than the outer window
    bool centred = false;
    HWND owner = nullptr;
    HICON icon = nullptr;
    Font::Spec font;
  };

  // Fits the captions of the form and of its aligned panels (Container::FitCaptions) and widens the form
  // when they need more room; a centred form stays centred.
  void MakeRoomForCaptions();

  void Show(int showCommand = SW_SHOWNORMAL);
  // Asks the window to close, as its close box would, once the current message is handled.
  void Close();
  int ShowModal();
  void SetModalResult(int result) { modalResult_ = result; }
  bool IsModal() const { return modal_; }
  void SetDefaultButton(int controlId) { defaultId_ = controlId; }

  // Called on a close request; returning false keeps the window open.
  std::function<bool()> onCloseQuery;

 protected:
  void CreateForm(const Args& args);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Every part of the window painted anew: the frame, the client area and every control.
  void RepaintAll();

  Font font_;
  bool centred_ = false;
  bool modal_ = false;
  int modalResult_ = mrNone;
  int defaultId_ = 0;
  HWND lastFocus_ = nullptr;
};

}  // namespace tk
