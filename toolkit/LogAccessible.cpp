// What screen readers see of the log: a list whose items are its lines (IAccessible).
#include "toolkit/LogAccessible.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <string_view>

#include "toolkit/LogView.h"

namespace tk {

namespace {

// The system's accessibility library, loaded when a screen reader first asks: most runs never need it,
// and it is not one of the libraries the loader always takes from the system folder, so it is named by
// its full path there.
struct AccessibilityLibrary {
  using FromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
  using StandardObject = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
  FromObject lresultFromObject = nullptr;
  StandardObject createStdAccessibleObject = nullptr;
};

const AccessibilityLibrary& Oleacc() {
  static const AccessibilityLibrary library = [] {
    AccessibilityLibrary found;
    char folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return found;
    const HMODULE module = ::LoadLibraryA((std::string(folder, length) + "\\oleacc.dll").c_str());
    if (!module) return found;
    found.lresultFromObject = reinterpret_cast<AccessibilityLibrary::FromObject>(
        reinterpret_cast<void*>(::GetProcAddress(module, "LresultFromObject")));
    found.createStdAccessibleObject = reinterpret_cast<AccessibilityLibrary::StandardObject>(
        reinterpret_cast<void*>(::GetProcAddress(module, "CreateStdAccessibleObject")));
    return found;
  }();
  return library;
}

BSTR WideString(std::string_view text) {
  const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  const int wide = length ? ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0) : 0;
  BSTR result = ::SysAllocStringLen(nullptr, static_cast<UINT>(wide));
  if (result && wide) ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, result, wide);
  return result;
}

// The name the system gives a list without a caption of its own: the text of the static text window just
// before it in the z-order, shown or not, without the '&' that marks a mnemonic.
std::string LabelText(HWND window) {
  const HWND label = ::GetWindow(window, GW_HWNDPREV);
  char className[16] = {};
  if (!label || !::GetClassNameA(label, className, sizeof className) || ::lstrcmpiA(className, "Static") != 0)
    return {};
  char text[256] = {};
  ::GetWindowTextA(label, text, sizeof text);
  std::string name;
  for (const char* c = text; *c; ++c) {
    if (*c == '&' && *++c == '\0') break;
    name += *c;
  }
  return name;
}

// A list of selected lines as a screen reader asks for it when more than one is selected.
class SelectionEnum : public IEnumVARIANT {
 public:
  SelectionEnum(std::size_t first, std::size_t count, std::size_t next = 0)
      : first_(first), count_(count), next_(next) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IEnumVARIANT)) {
      *object = static_cast<IEnumVARIANT*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  STDMETHODIMP Next(ULONG wanted, VARIANT* out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG n = 0;
    for (; n < wanted && next_ < count_; ++n, ++next_) {
      ::VariantInit(&out[n]);
      out[n].vt = VT_I4;
      out[n].lVal = LogAccessible::ChildId(first_ + next_);
    }
    if (fetched) *fetched = n;
    return n == wanted ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG n) override {
    const std::size_t left = count_ - next_;
    next_ += std::min<std::size_t>(n, left);
    return n <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    next_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumVARIANT** copy) override {
    if (!copy) return E_POINTER;
    *copy = new (std::nothrow) SelectionEnum(first_, count_, next_);
    return *copy ? S_OK : E_OUTOFMEMORY;
  }

 private:
  virtual ~SelectionEnum() = default;
  LONG references_ = 1;
  std::size_t first_, count_, next_;
};

void SetChild(VARIANT* v, std::size_t line) {
  v->vt = VT_I4;
  v->lVal = LogAccessible::ChildId(line);
}

}  // namespace

LogAccessible* LogAccessible::Create(LogView& view) {
  const AccessibilityLibrary& oleacc = Oleacc();
  if (!oleacc.lresultFromObject) return nullptr;
  IAccessible* standard = nullptr;
  if (oleacc.createStdAccessibleObject) {
    oleacc.createStdAccessibleObject(view.Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                     reinterpret_cast<void**>(&standard));
  }
  return new (std::nothrow) LogAccessible(view, standard);
}

LogAccessible::LogAccessible(LogView& view, IAccessible* standard) : view_(&view) { *standard_.Receive() = standard; }

LONG LogAccessible::ChildId(std::size_t line) {
  return line == LogView::kNone ? CHILDID_SELF : static_cast<LONG>(std::min<std::size_t>(line, LONG_MAX - 1) + 1);
}

LRESULT LogAccessible::Answer(WPARAM wParam) {
  return Oleacc().lresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(this));
}

HRESULT LogAccessible::Which(const VARIANT& child, std::size_t* line) const {
  if (!view_ || !view_->Handle()) return RPC_E_DISCONNECTED;
  if (child.vt != VT_I4 || child.lVal < 0) return E_INVALIDARG;
  if (child.lVal == CHILDID_SELF) {
    *line = LogView::kNone;
    return S_OK;
  }
  const std::size_t index = static_cast<std::size_t>(child.lVal) - 1;
  if (index >= view_->LineCount()) return E_INVALIDARG;
  *line = index;
  return S_OK;
}

// ---- IUnknown and IDispatch

STDMETHODIMP LogAccessible::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) LogAccessible::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) LogAccessible::Release() {
  const LONG left = ::InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP LogAccessible::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP LogAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP LogAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP LogAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// ---- IAccessible

STDMETHODIMP LogAccessible::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!view_ || !view_->Handle()) return RPC_E_DISCONNECTED;
  return standard_ ? standard_->get_accParent(parent) : S_FALSE;
}

STDMETHODIMP LogAccessible::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  if (!view_ || !view_->Handle()) return RPC_E_DISCONNECTED;
  *count = static_cast<long>(std::min<std::size_t>(view_->LineCount(), LONG_MAX - 1));
  return S_OK;
}

STDMETHODIMP LogAccessible::get_accChild(VARIANT child, IDispatch** dispatch) {
  if (!dispatch) return E_POINTER;
  *dispatch = nullptr;
  std::size_t line;
  const HRESULT which = Which(child, &line);
  // The lines are items of the list, not objects of their own.
  return FAILED(which) ? which : S_FALSE;
}

STDMETHODIMP LogAccessible::get_accName(VARIANT child, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  std::size_t line;
  if (const HRESULT which = Which(child, &line); FAILED(which)) return which;
  if (line == LogView::kNone) {
    const std::string label = LabelText(view_->Handle());
    if (label.empty()) return S_FALSE;
    *name = WideString(label);
  } else {
    *name = WideString(view_->Lines().Line(line));
  }
  return *name ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP LogAccessible::get_accValue(VARIANT, BSTR* value) {
  if (value) *value = nullptr;
  return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP LogAccessible::get_accDescription(VARIANT, BSTR* description) {
  if (description) *description = nullptr;
  return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP LogAccessible::get_accRole(VARIANT child, VARIANT* role) {
  if (!role) return E_POINTER;
  ::VariantInit(role);
  std::size_t line;
  if (const HRESULT which = Which(child, &line); FAILED(which)) return which;
  role->vt = VT_I4;
  role->lVal = line == LogView::kNone ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM;
  return S_OK;
}

STDMETHODIMP LogAccessible::get_accState(VARIANT child, VARIANT* state) {
  if (!state) return E_POINTER;
  ::VariantInit(state);
  std::size_t line;
  if (const HRESULT which = Which(child, &line); FAILED(which)) return which;
  const HWND window = view_->Handle();
  const bool focused = ::GetFocus() == window;
  LONG bits = 0;
  if (line == LogView::kNone) {
    bits = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_READONLY | STATE_SYSTEM_MULTISELECTABLE | STATE_SYSTEM_EXTSELECTABLE;
    if (focused) bits |= STATE_SYSTEM_FOCUSED;
    if (!::IsWindowVisible(window)) bits |= STATE_SYSTEM_INVISIBLE;
  } else {
    const LogView::Selection s = view_->Selected();
    bits = STATE_SYSTEM_READONLY | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (line >= s.first && line < s.first + s.count) bits |= STATE_SYSTEM_SELECTED;
    if (focused && line == view_->Caret()) bits |= STATE_SYSTEM_FOCUSED;
    const std::size_t top = view_->TopLine();
    if (line < top || line >= top + static_cast<std::size_t>(view_->PageLines()) || !::IsWindowVisible(window)) {
      bits |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
    }
  }
  state->vt = VT_I4;
  state->lVal = bits;
  return S_OK;
}

STDMETHODIMP LogAccessible::get_accHelp(VARIANT, BSTR* help) {
  if (help) *help = nullptr;
  return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP LogAccessible::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
  if (file) *file = nullptr;
  if (topic) *topic = 0;
  return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP LogAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  if (!shortcut) return E_POINTER;
  *shortcut = nullptr;
  std::size_t line;
  if (const HRESULT which = Which(child, &line); FAILED(which)) return which;
  return line == LogView::kNone && standard_ ? standard_->get_accKeyboardShortcut(child, shortcut) : S_FALSE;
}

STDMETHODIMP LogAccessible::get_accFocus(VARIANT* focus) {
  if (!focus) return E_POINTER;
  ::VariantInit(focus);
  if (!view_ || !view_->Handle()) return RPC_E_DISCONNECTED;
  if (::GetFocus() != view_->Handle()) return S_FALSE;
  SetChild(focus, view_->Caret());
  return S_OK;
}

STDMETHODIMP LogAccessible::get_accSelection(VARIANT* selection) {
  if (!selection) return E_POINTER;
  ::VariantInit(selection);
  if (!view_ || !view_->Handle()) return RPC_E_DISCONNECTED;
  const LogView::Selection s = view_->Selected();
  if (s.count == 0) return S_FALSE;
  if (s.count == 1) {
    SetChild(selection, s.first);
    return S_OK;
  }
  auto* lines = new (std::nothrow) SelectionEnum(s.first, s.count);
  if (!lines) return E_OUTOFMEMORY;
  selection->vt = VT_UNKNOWN;
  selection->punkVal = lines;
  return S_OK;
}

STDMETHODIMP LogAccessible::get_accDefaultAction(VARIANT, BSTR* action) {
  if (action) *action = nullptr;
  return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP LogAccessible::accSelect(long flags, VARIANT child) {
  std::size_t line;
  if (const HRESULT which = Which(child, &line); FAILED(which)) return which;
  if (line == LogView::kNone) {
    if (flags != SELFLAG_TAKEFOCUS) return E_INVALIDARG;
    ::SetFocus(view_->Handle());
    return S_OK;
  }
  // A selection is one run of lines: adding or removing single lines has no meaning here.
  if (flags & (SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION)) return E_INVALIDARG;
  if (flags & SELFLAG_TAKEFOCUS) ::SetFocus(view_->Handle());
  if (flags & SELFLAG_EXTENDSELECTION) {
    view_->Select(view_->Anchor(), line);
  } else if (flags & (SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS)) {
    view_->Select(line, line);
  }
  return S_OK;
}

STDMETHODIMP LogAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
  if (!left || !top || !width || !height) return E_POINTER;
  std::size_t line;
  if (const HRESULT which = Which(child, &line); FAILED(which)) return which;
  RECT r{};
  if (line == LogView::kNone) {
    ::GetWindowRect(view_->Handle(), &r);
  } else {
    r = view_->LineRect(line);
    ::MapWindowPoints(view_->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  }
  *left = r.left;
  *top = r.top;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return S_OK;
}

STDMETHODIMP LogAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
  if (!end) return E_POINTER;
  ::VariantInit(end);
  std::size_t line;
  if (const HRESULT which = Which(start, &line); FAILED(which)) return which;
  const std::size_t count = view_->LineCount();
  if (line == LogView::kNone) {
    if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
      if (count == 0) return S_FALSE;
      SetChild(end, direction == NAVDIR_FIRSTCHILD ? 0 : count - 1);
      return S_OK;
    }
    // The list's own neighbours are the window's.
    return standard_ ? standard_->accNavigate(direction, start, end) : S_FALSE;
  }
  switch (direction) {
    case NAVDIR_NEXT:
    case NAVDIR_DOWN:
      if (line + 1 >= count) return S_FALSE;
      SetChild(end, line + 1);
      return S_OK;
    case NAVDIR_PREVIOUS:
    case NAVDIR_UP:
      if (line == 0) return S_FALSE;
      SetChild(end, line - 1);
      return S_OK;
    case NAVDIR_LEFT:
    case NAVDIR_RIGHT: return S_FALSE;
    default: return E_INVALIDARG;  // a line has no children
  }
}

STDMETHODIMP LogAccessible::accHitTest(long x, long y, VARIANT* child) {
  if (!child) return E_POINTER;
  ::VariantInit(child);
  if (!view_ || !view_->Handle()) return RPC_E_DISCONNECTED;
  const HWND window = view_->Handle();
  POINT at{x, y};
  RECT client{};
  ::ScreenToClient(window, &at);
  ::GetClientRect(window, &client);
  if (!::PtInRect(&client, at)) {
    RECT outer{};
    ::GetWindowRect(window, &outer);
    if (!::PtInRect(&outer, POINT{x, y})) return S_FALSE;
    SetChild(child, LogView::kNone);  // the frame and the scroll bars belong to the list
    return S_OK;
  }
  SetChild(child, view_->LineAt(at));
  return S_OK;
}

STDMETHODIMP LogAccessible::accDoDefaultAction(VARIANT) { return DISP_E_MEMBERNOTFOUND; }

STDMETHODIMP LogAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }

STDMETHODIMP LogAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

}  // namespace tk
