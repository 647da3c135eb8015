#pragma once
// What a screen reader finds behind one of our windows: a small IAccessible of our own, since
// the system only knows its own control classes. It asks for its answers each time, so they
// are never older than the control.
#include <functional>

#include "platform/win32/windows_api.h"

// Interface ids by __uuidof: the import library's IID_IAccessible resolves to a thunk, not the
// id, in a static mingw build.
#include <oleacc.h>

#include "platform/gui.h"

namespace platform::win32 {

struct AccessibleAnswer {
  LONG role = ROLE_SYSTEM_STATICTEXT;
  Text name;
  Text action;      // the default action; empty: none
  Text description; // what a picture shows; empty: none
};

// The MSAA role for a portable one.
LONG MsaaRole(AccessibleRole role);

class AccessibleObject final : public IAccessible {
public:
  // The default action is posted to hwnd as kAccessibleActionMessage and runs from the
  // window's own queue, so a screen reader is never held up by what it opens (the about box
  // is modal).
  AccessibleObject(HWND hwnd, std::function<AccessibleAnswer()> answer);
  AccessibleObject(const AccessibleObject &) = delete;
  AccessibleObject &operator=(const AccessibleObject &) = delete;

  // The window is going: later calls from clients still holding us fail cleanly.
  void Disconnect() noexcept;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch: no type information; clients call IAccessible directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                                   UINT *) override;
  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long *count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **dispatch) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, long *topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *child) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *children) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long *left, long *top, long *width, long *height,
                                        VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT *end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT *child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
  ~AccessibleObject() = default;
  // S_OK when the object is alive and `child` names the object itself.
  HRESULT Check(const VARIANT &child) const;

  LONG references_ = 1;
  HWND hwnd_;
  std::function<AccessibleAnswer()> answer_;
};

// Posted to a control by accDoDefaultAction: run the action as a click would.
inline constexpr UINT kAccessibleActionMessage = WM_APP + 2;
// Sent by the form to its controls after a tick: raise a name change if the name changed.
inline constexpr UINT kCompareNameMessage = WM_APP + 3;
// Announcements are alert objects of the form, ids 1 to kAnnouncementsKept (ids above 0 are the
// program's own): each its own, since a screen reader fetches the object some time after the
// event, when the next announcement may already have been made.
inline constexpr LONG kAnnouncementsKept = 16;

// True once any assistive technology has asked for one of our objects: until then nothing
// is compared or announced.
bool AccessibilityInUse();
void NoteAccessibilityInUse();

} // namespace platform::win32
