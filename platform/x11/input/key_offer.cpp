#include "platform/x11/input/key_offer.h"

#include <X11/Xutil.h>

#include "platform/accessibility/key_listeners.h"
#include "platform/x11/input/key_text.h"

namespace platform::x11 {

bool KeyTakenByAssistiveTechnology(XKeyEvent &key) {
  char buffer[32];
  KeySym keysym = NoSymbol;
  // The keymap's symbol and text as the modifiers make them, as a toolkit reports them.
  const int n = XLookupString(&key, buffer, sizeof buffer, &keysym, nullptr);
  accessibility::KeyEvent offered;
  offered.press = key.type == KeyPress;
  offered.modifiers = key.state;
  offered.keyval = static_cast<unsigned>(keysym);
  offered.text = ToUtf8(KeyUnitsFromLatin1({buffer, static_cast<std::size_t>(n > 0 ? n : 0)}));
  offered.keycode = key.keycode;
  offered.timestamp = static_cast<unsigned>(key.time);
  return accessibility::OfferKey(offered);
}

bool FocusChangeOfGrab(const XFocusChangeEvent &focus) {
  // As GDK has it. While a grab is held, a focus change (NotifyWhileGrabbed) is a real one: the
  // window manager's switcher moves the focus so. Focus between the window and its own
  // children stays the window's.
  return focus.mode == NotifyGrab || focus.mode == NotifyUngrab || focus.detail == NotifyInferior;
}

} // namespace platform::x11
