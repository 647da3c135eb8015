#pragma once
// A key press or release as the X server delivered it, offered to assistive technology before
// the window handles it (see accessibility/key_listeners.h).
#include <X11/Xlib.h>

namespace platform::x11 {

// True when a listener consumed it: the window must not handle it.
bool KeyTakenByAssistiveTechnology(XKeyEvent &key);

// Focus changes that leave the window's own focus as it was: those of a keyboard grab (a
// reader's command key, a menu), and those inside the window.
bool FocusChangeOfGrab(const XFocusChangeEvent &focus);

} // namespace platform::x11
