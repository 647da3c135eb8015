/*
 * Maps key symbols and modifier state to the form's commands by exact rules, and yields nothing
 * for a key that is not a command. Neither function keeps state.
 */
#include "platform/x11/input/command_keys.h"

#include <X11/keysym.h>

namespace platform::x11 {

namespace {

std::optional<Key> ArrowOf(KeySym keysym) {
  switch (keysym) {
  case XK_Left:
  case XK_KP_Left:
    return Key::Left;
  case XK_Right:
  case XK_KP_Right:
    return Key::Right;
  case XK_Up:
  case XK_KP_Up:
    return Key::Up;
  case XK_Down:
  case XK_KP_Down:
    return Key::Down;
  }
  return std::nullopt;
}

std::optional<Key> ControlKeyOf(KeySym keysym) {
  switch (keysym) {
  case XK_c:
  case XK_C:
    return Key::C;
  case XK_1:
    return Key::Digit1;
  case XK_2:
    return Key::Digit2;
  case XK_3:
    return Key::Digit3;
  }
  return std::nullopt;
}

} // namespace

std::optional<KeyStroke> CommandKeyOf(KeySym unshifted, KeySym shifted, unsigned state) {
  const bool shift = (state & ShiftMask) != 0;
  const bool control = (state & ControlMask) != 0;
  // Alt, Super and the like belong to the desktop's own shortcuts.
  if (state & (Mod1Mask | Mod4Mask))
    return std::nullopt;
  if (unshifted == XK_F2 || unshifted == XK_Escape) {
    if (shift || control)
      return std::nullopt;
    return KeyStroke{unshifted == XK_F2 ? Key::F2 : Key::Escape, false, false};
  }
  if (const auto arrow = ArrowOf(unshifted))
    return control ? std::nullopt : std::optional<KeyStroke>(KeyStroke{*arrow, shift, false});
  if (!control)
    return std::nullopt;
  // The unshifted symbol is tried first. On a French layout the 1 key gives an ampersand
  // unshifted, so the shifted symbol supplies Digit1, while the stroke's shift flag still tells
  // whether Shift was held.
  auto key = ControlKeyOf(unshifted);
  if (!key)
    key = ControlKeyOf(shifted);
  if (!key)
    return std::nullopt;
  return KeyStroke{*key, shift, true};
}

bool IsCloseKey(KeySym unshifted, unsigned state) {
  // Caps Lock and Num Lock are masked out, so Ctrl+Q works with either on; Ctrl+Shift+Q leaves two
  // bits and does not match.
  const unsigned modifiers = state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
  return modifiers == ControlMask && (unshifted == XK_q || unshifted == XK_w);
}

} // namespace platform::x11
