// What screen readers see of the log: a list whose items are its lines (IAccessible).
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <cstddef>

#include "platform/Handles.h"

namespace tk {

class LogView;

// The log's client area as an accessible list, the way the system describes a list box: the list is
// named after the static text window just before it in the z-order; each line is an item (child id 1 for
// the first line) with the line's text as its name, selectable, focusable, off screen while scrolled
// out of view. What a plain window answers (its parent, its neighbours, its place) comes from the
// system's own object for the window.
class LogAccessible : public IAccessible {
 public:
  // Made when a screen reader first asks; nullptr when the system's accessibility library is missing.
  // The object starts with one reference, the log's.
  static LogAccessible* Create(LogView& view);
  // The child id of a line; CHILDID_SELF for none.
  static LONG ChildId(std::size_t line);

  // The answer to WM_GETOBJECT for the client area.
  LRESULT Answer(WPARAM wParam);
  // The log is gone: every question from now on fails as for an object whose server went away.
  void Disconnect() { view_ = nullptr; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // IDispatch: not for scripting, only the interface IAccessible derives from.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
  // IAccessible
  STDMETHODIMP get_accParent(IDispatch** parent) override;
  STDMETHODIMP get_accChildCount(long* count) override;
  STDMETHODIMP get_accChild(VARIANT child, IDispatch** dispatch) override;
  STDMETHODIMP get_accName(VARIANT child, BSTR* name) override;
  STDMETHODIMP get_accValue(VARIANT child, BSTR* value) override;
  STDMETHODIMP get_accDescription(VARIANT child, BSTR* description) override;
  STDMETHODIMP get_accRole(VARIANT child, VARIANT* role) override;
  STDMETHODIMP get_accState(VARIANT child, VARIANT* state) override;
  STDMETHODIMP get_accHelp(VARIANT child, BSTR* help) override;
  STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
  STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  STDMETHODIMP get_accFocus(VARIANT* focus) override;
  STDMETHODIMP get_accSelection(VARIANT* selection) override;
  STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* action) override;
  STDMETHODIMP accSelect(long flags, VARIANT child) override;
  STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
  STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT* end) override;
  STDMETHODIMP accHitTest(long x, long y, VARIANT* child) override;
  STDMETHODIMP accDoDefaultAction(VARIANT child) override;
  STDMETHODIMP put_accName(VARIANT child, BSTR name) override;
  STDMETHODIMP put_accValue(VARIANT child, BSTR value) override;

 private:
  LogAccessible(LogView& view, IAccessible* standard);
  virtual ~LogAccessible() = default;
  // S_OK and the line (kNone for the list itself) when child names the list or one of its lines;
  // RPC_E_DISCONNECTED once the log is gone, E_INVALIDARG for any other child.
  HRESULT Which(const VARIANT& child, std::size_t* line) const;

  LONG references_ = 1;
  LogView* view_;
  platform::ComPtr<IAccessible> standard_;  // the system's object for the window; may be missing
};

}  // namespace tk
