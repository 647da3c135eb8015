#pragma once
// Characters from key presses through the user's input method (compose sequences, dead keys,
// IM servers), or straight from the keymap when no input method opens.
#include "platform/text.h"
#include "platform/x11/core/x_handles.h"

namespace platform::x11 {

class InputMethod {
public:
  // Takes the user's character type locale for Xlib when it supports it.
  explicit InputMethod(Display *display);
  XIM Get() const { return im_.Get(); }

private:
  ImOwner im_;
};

class InputContext {
public:
  InputContext(const InputMethod &method, Window window);
  // Events the input method needs from the window, beyond the key presses.
  long EventMask() const;
  void Focus(bool focused);
  // The UTF-16 units the key produced; none for keys without a character.
  Text Characters(XKeyEvent &key);

private:
  IcOwner ic_;
};

} // namespace platform::x11
