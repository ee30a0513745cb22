// Controls over the system's own window classes.
#include "toolkit/Controls.h"

#include <vector>

namespace tk {

namespace {

// The button image list wants one image per state, in the order of the PBS_* values: normal, hot,
// pressed, disabled, defaulted, stylus-hot.
ImageListHandle LoadButtonGlyphs(int resource) {
  const int size = Scale(16);
  GdiObject<HBITMAP> strip(static_cast<HBITMAP>(
      ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource), IMAGE_BITMAP, size * 2, size, 0)));
  if (!strip) return {};
  ImageListHandle frames(::ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 2, 0));
  if (!frames || ::ImageList_AddMasked(frames.Get(), strip.Get(), RGB(255, 0, 255)) < 0) return {};
  IconHandle normal(::ImageList_GetIcon(frames.Get(), 0, ILD_NORMAL));
  IconHandle disabled(::ImageList_GetIcon(frames.Get(), 1, ILD_NORMAL));
  ImageListHandle states(::ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 6, 0));
  if (!states || !normal || !disabled) return {};
  for (HICON icon : {normal.Get(), normal.Get(), normal.Get(), disabled.Get(), normal.Get(), normal.Get()}) {
    if (::ImageList_ReplaceIcon(states.Get(), -1, icon) < 0) return {};
  }
  return states;
}

}  // namespace

// ---- Button

void Button::Create(const Args& args) {
  Control::Args c;
  c.parent = args.parent;
  c.bounds = args.bounds;
  c.text = args.caption;
  c.id = args.id;
  c.style = WS_TABSTOP | (args.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  CreateControl("BUTTON", c);
  if (args.glyphResource) {
    glyphs_ = LoadButtonGlyphs(args.glyphResource);
    if (glyphs_) {
      BUTTON_IMAGELIST list{glyphs_.Get(), {Scale(2), 0, Scale(2), 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
      ::SendMessageA(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
    }
  }
}

bool Button::OnCommand(WORD code) {
  if (code != BN_CLICKED) return false;
  if (onClick) onClick();
  return true;
}

// ---- CheckBox

void CheckBox::Create(const Args& args) {
  Control::Args c;
  c.parent = args.parent;
  c.bounds = args.bounds;
  c.text = args.caption;
  c.style = WS_TABSTOP | BS_AUTOCHECKBOX;
  CreateControl("BUTTON", c);
  SetChecked(args.checked);
}

bool CheckBox::Checked() const { return ::SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
  ::SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---- Memo

void Memo::Create(const Args& args) {
  Control::Args c;
  c.parent = args.parent;
  c.bounds = args.bounds;
  c.exStyle = WS_EX_CLIENTEDGE;
  c.style = WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY |
            ES_NOHIDESEL;
  CreateControl("EDIT", c);
  if (!args.visible) ::ShowWindow(Handle(), SW_HIDE);
  // The default limit (32 K characters) would cut a long log short.
  ::SendMessageA(Handle(), EM_SETLIMITTEXT, 0, 0);
  backColor_ = ColorToRGB(args.color);
  textColor_ = ColorToRGB(args.textColor);
  brush_.Reset(::CreateSolidBrush(backColor_));
}

HBRUSH Memo::OnCtlColor(HDC dc) {
  ::SetTextColor(dc, textColor_);
  ::SetBkColor(dc, backColor_);
  return brush_.Get();
}

void Memo::Clear() {
  ::SetWindowTextA(Handle(), "");
  lines_ = 0;
}

void Memo::AppendRaw(const std::string& text) {
  // Replacing the empty selection at the end inserts without rewriting the text before it.
  const LRESULT end = ::SendMessageA(Handle(), WM_GETTEXTLENGTH, 0, 0);
  ::SendMessageA(Handle(), EM_SETSEL, static_cast<WPARAM>(end), end);
  ::SendMessageA(Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void Memo::AddLine(const std::string& line) {
  AppendRaw(lines_ == 0 ? line : "\r\n" + line);
  ++lines_;
}

std::string Memo::LastLine() const {
  if (lines_ == 0) return {};
  const LRESULT count = ::SendMessageA(Handle(), EM_GETLINECOUNT, 0, 0);
  const LRESULT start = ::SendMessageA(Handle(), EM_LINEINDEX, static_cast<WPARAM>(count - 1), 0);
  const LRESULT length = ::SendMessageA(Handle(), EM_LINELENGTH, static_cast<WPARAM>(start), 0);
  // EM_GETLINE takes the buffer size in its first WORD, so it is at least two bytes long.
  std::vector<char> buffer(static_cast<std::size_t>(length) + 2, '\0');
  *reinterpret_cast<WORD*>(buffer.data()) = static_cast<WORD>(length < 0xFFFF ? length + 1 : 0xFFFF);
  const LRESULT got = ::SendMessageA(Handle(), EM_GETLINE, static_cast<WPARAM>(count - 1),
                                     reinterpret_cast<LPARAM>(buffer.data()));
  return std::string(buffer.data(), static_cast<std::size_t>(got > 0 ? got : 0));
}

void Memo::AppendToLastLine(const std::string& text) {
  if (lines_ == 0) {
    AddLine(text);
    return;
  }
  AppendRaw(text);
}

// ---- ProgressBar

void ProgressBar::Create(const Args& args) {
  Control::Args c = args;
  c.style |= PBS_SMOOTH;
  CreateControl(PROGRESS_CLASSA, c);
  SetMax(100);
}

void ProgressBar::SetMax(int max) { ::SendMessageA(Handle(), PBM_SETRANGE32, 0, max); }

void ProgressBar::SetPosition(int position) { ::SendMessageA(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0); }

int ProgressBar::Max() const { return static_cast<int>(::SendMessageA(Handle(), PBM_GETRANGE, FALSE, 0)); }

int ProgressBar::Position() const { return static_cast<int>(::SendMessageA(Handle(), PBM_GETPOS, 0, 0)); }

}  // namespace tk
