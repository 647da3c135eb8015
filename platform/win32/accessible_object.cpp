/*
 * Answers an accessibility client's questions about one window, turning what the stored answer
 * function says at that moment into COM results. The property methods that take a child id clear
 * their out parameter, let Check refuse a dead object or a foreign child, and only then read the
 * window or the answer. A null hwnd_ marks the object as disconnected, and answer_ is emptied with
 * it, so that test has to come before any call of answer_. The reference count, not the window,
 * decides how long the object lives, so a client may hold it after Disconnect.
 */
#include "platform/win32/accessible_object.h"

#include <utility>

namespace platform::win32 {

namespace {

bool inUse = false;

// COM marshals our objects to the screen reader's process; started on the window's thread the
// first time one is asked for, so a program no one reads never loads it.
struct ComApartment {
  // S_FALSE, for a thread that had already joined, counts as success and needs its own
  // CoUninitialize; a failed call must not be balanced by one.
  HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ~ComApartment() {
    if (SUCCEEDED(started))
      CoUninitialize();
  }
};

// A BSTR for a client, or S_FALSE and null for an empty text, as MSAA expects.
HRESULT ToBstr(const Text &text, BSTR *out) {
  if (!out)
    return E_POINTER;
  *out = nullptr;
  if (text.empty())
    return S_FALSE;
  *out = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.data()),
                           static_cast<UINT>(text.size()));
  // The text is not empty here, so null can only mean that the allocation failed. The client owns
  // the string and frees it.
  return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace

bool AccessibilityInUse() {
  return inUse;
}
void NoteAccessibilityInUse() {
  // Built on the first call only, so it is that call's thread that joins the apartment; later
  // calls just set the flag, which nothing sets back.
  static ComApartment apartment;
  inUse = true;
}

LONG MsaaRole(AccessibleRole role) {
  switch (role) {
  case AccessibleRole::Frame:
    return ROLE_SYSTEM_WINDOW;
  case AccessibleRole::PushButton:
    return ROLE_SYSTEM_PUSHBUTTON;
  case AccessibleRole::Dialog:
    return ROLE_SYSTEM_DIALOG;
  // Shares the return below with any value outside the enum. Without a default, compilers can warn
  // when a new role is not handled.
  case AccessibleRole::Label:
    break;
  }
  return ROLE_SYSTEM_STATICTEXT;
}

AccessibleObject::AccessibleObject(HWND hwnd, std::function<AccessibleAnswer()> answer)
    : hwnd_(hwnd), answer_(std::move(answer)) {}

// Also drops whatever the answer function captured, such as a pointer to its control. It gives up
// no reference: the creator still calls Release.
void AccessibleObject::Disconnect() noexcept {
  hwnd_ = nullptr;
  answer_ = nullptr;
}

// Life is tested before the child id, so a disconnected object says so even for a bad id.
// CHILDID_SELF is 0: a VT_I4 of 1 gives E_INVALIDARG.
HRESULT AccessibleObject::Check(const VARIANT &child) const {
  if (!hwnd_)
    return CO_E_OBJNOTCONNECTED;
  if (child.vt != VT_I4 || child.lVal != CHILDID_SELF)
    return E_INVALIDARG;
  return S_OK;
}

HRESULT AccessibleObject::QueryInterface(REFIID riid, void **object) {
  if (!object)
    return E_POINTER;
  // The three interfaces form one inheritance chain, so a single pointer serves them all, and
  // asking for IUnknown yields the same address each time, as COM identity demands.
  if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(IDispatch)) ||
      IsEqualIID(riid, __uuidof(IAccessible))) {
    *object = static_cast<IAccessible *>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG AccessibleObject::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG AccessibleObject::Release() {
  // Kept in a local because references_ is gone after the delete. The count starts at 1 for the
  // creator: a client's AddRef makes 2, the creator's Release 1, the client's Release 0, which
  // deletes.
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0)
    delete this;
  return static_cast<ULONG>(left);
}

HRESULT AccessibleObject::GetTypeInfoCount(UINT *count) {
  if (!count)
    return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT AccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo **) {
  return E_NOTIMPL;
}
HRESULT AccessibleObject::GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) {
  return E_NOTIMPL;
}
HRESULT AccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                                 UINT *) {
  return E_NOTIMPL;
}

HRESULT AccessibleObject::get_accParent(IDispatch **parent) {
  if (!parent)
    return E_POINTER;
  *parent = nullptr;
  if (!hwnd_)
    return CO_E_OBJNOTCONNECTED;
  // The system's object for the window itself, which knows the window tree around us.
  return AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                    reinterpret_cast<void **>(parent));
}

HRESULT AccessibleObject::get_accChildCount(long *count) {
  if (!count)
    return E_POINTER;
  *count = 0;
  return hwnd_ ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleObject::get_accChild(VARIANT, IDispatch **dispatch) {
  if (!dispatch)
    return E_POINTER;
  *dispatch = nullptr;
  // With no children, whatever id is asked for is invalid.
  return hwnd_ ? E_INVALIDARG : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleObject::get_accName(VARIANT child, BSTR *name) {
  // Cleared before Check, so a client that ignores the error finds null. A null pointer gets
  // through to ToBstr, which refuses it.
  if (name)
    *name = nullptr;
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  return ToBstr(answer_().name, name);
}

HRESULT AccessibleObject::get_accValue(VARIANT child, BSTR *value) {
  if (value)
    *value = nullptr;
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accDescription(VARIANT child, BSTR *description) {
  if (description)
    *description = nullptr;
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  // Asked once and kept, since a second call could give another text than the one tested.
  const Text text = answer_().description;
  return text.empty() ? DISP_E_MEMBERNOTFOUND : ToBstr(text, description);
}

HRESULT AccessibleObject::get_accRole(VARIANT child, VARIANT *role) {
  if (!role)
    return E_POINTER;
  // VariantInit, not VariantClear: the caller's memory may hold garbage that must not be freed. On
  // failure the client sees VT_EMPTY.
  VariantInit(role);
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  role->vt = VT_I4;
  role->lVal = answer_().role;
  return S_OK;
}

HRESULT AccessibleObject::get_accState(VARIANT child, VARIANT *state) {
  if (!state)
    return E_POINTER;
  VariantInit(state);
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  LONG flags = 0;
  if (!IsWindowVisible(hwnd_))
    flags |= STATE_SYSTEM_INVISIBLE;
  // A modal box disables the top-level window and leaves the child's own flag alone, so the root
  // is asked.
  if (!IsWindowEnabled(GetAncestor(hwnd_, GA_ROOT)))
    flags |= STATE_SYSTEM_UNAVAILABLE; // a modal box is open
  if (answer_().role == ROLE_SYSTEM_STATICTEXT)
    flags |= STATE_SYSTEM_READONLY;
  state->vt = VT_I4;
  state->lVal = flags;
  return S_OK;
}

HRESULT AccessibleObject::get_accHelp(VARIANT child, BSTR *help) {
  if (help)
    *help = nullptr;
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accHelpTopic(BSTR *file, VARIANT child, long *topic) {
  if (file)
    *file = nullptr;
  if (topic)
    *topic = 0;
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) {
  if (shortcut)
    *shortcut = nullptr;
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accFocus(VARIANT *child) {
  if (!child)
    return E_POINTER;
  VariantInit(child); // our controls never take the focus
  return hwnd_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleObject::get_accSelection(VARIANT *children) {
  if (!children)
    return E_POINTER;
  VariantInit(children);
  return hwnd_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleObject::get_accDefaultAction(VARIANT child, BSTR *action) {
  if (action)
    *action = nullptr;
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  // No action gives S_FALSE and null here, while accDoDefaultAction answers DISP_E_MEMBERNOTFOUND
  // for the same case.
  return ToBstr(answer_().action, action);
}

HRESULT AccessibleObject::accSelect(long, VARIANT child) {
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::accLocation(long *left, long *top, long *width, long *height,
                                      VARIANT child) {
  if (!left || !top || !width || !height)
    return E_POINTER;
  *left = *top = *width = *height = 0;
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  // Screen coordinates, with right and bottom just outside the window: left 100 and right 180 give
  // a width of 80.
  RECT rect{};
  if (!GetWindowRect(hwnd_, &rect))
    return HRESULT_FROM_WIN32(GetLastError());
  *left = rect.left;
  *top = rect.top;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  return S_OK;
}

HRESULT AccessibleObject::accNavigate(long, VARIANT start, VARIANT *end) {
  if (!end)
    return E_POINTER;
  VariantInit(end);
  if (const HRESULT hr = Check(start); hr != S_OK)
    return hr;
  return S_FALSE; // siblings are the window object's to find
}

HRESULT AccessibleObject::accHitTest(long left, long top, VARIANT *child) {
  if (!child)
    return E_POINTER;
  VariantInit(child);
  if (!hwnd_)
    return CO_E_OBJNOTCONNECTED;
  RECT rect{};
  GetWindowRect(hwnd_, &rect);
  // The right and bottom edges count as outside: in a window from 100 to 180, x = 179 hits and 180
  // does not.
  if (!PtInRect(&rect, POINT{left, top}))
    return S_FALSE;
  child->vt = VT_I4;
  child->lVal = CHILDID_SELF;
  return S_OK;
}

HRESULT AccessibleObject::accDoDefaultAction(VARIANT child) {
  if (const HRESULT hr = Check(child); hr != S_OK)
    return hr;
  if (answer_().action.empty())
    return DISP_E_MEMBERNOTFOUND;
  // S_OK means queued, not done: the control looks again, when the message arrives, whether its
  // form is enabled.
  return PostMessageW(hwnd_, kAccessibleActionMessage, 0, 0) ? S_OK
                                                             : HRESULT_FROM_WIN32(GetLastError());
}

HRESULT AccessibleObject::put_accName(VARIANT, BSTR) {
  return E_NOTIMPL;
}
HRESULT AccessibleObject::put_accValue(VARIANT, BSTR) {
  return E_NOTIMPL;
}

} // namespace platform::win32
