#pragma once
// The keys that command the form rather than type: the arrows (with or without Shift),
// Ctrl+C, Ctrl+1, Ctrl+2, Ctrl+3, and F2 and Escape alone. A key press may be both a character and
// a command (Ctrl+C types U+0003): the caller delivers the character as well.
#include <X11/X.h>

#include <optional>

#include "platform/gui.h"

namespace platform::x11 {

// `unshifted` and `shifted`: the key's symbols in the first group, without and with Shift, so
// that the digits of layouts that put them on the shifted level (French) still count.
std::optional<KeyStroke> CommandKeyOf(KeySym unshifted, KeySym shifted, unsigned state);

// Ctrl+Q and Ctrl+W: the keys that close a window on the Linux desktops, as the close box does.
bool IsCloseKey(KeySym unshifted, unsigned state);

} // namespace platform::x11
