/*
 * Converts key text to UTF-16 units and recognises the Delete keys by symbol.
 */
#include "platform/x11/input/key_text.h"

#include <X11/keysym.h>

namespace platform::x11 {

Text KeyUnitsFromUtf8(std::string_view utf8) {
  return FromUtf8(utf8);
}

Text KeyUnitsFromLatin1(std::string_view latin1) {
  Text units;
  units.reserve(latin1.size());
  // Without the unsigned step, a signed char 0xE9 would widen to 0xFFE9.
  for (const char c : latin1)
    units += static_cast<char16_t>(static_cast<unsigned char>(c));
  return units;
}

bool KeysymIsNotCharacter(unsigned long keysym) {
  return keysym == XK_Delete || keysym == XK_KP_Delete;
}

} // namespace platform::x11
