#pragma once
// The characters a key press produced, as the UTF-16 units the form's key handler takes one
// by one (a character outside the BMP arrives as two surrogates, as on Windows).
#include <string_view>

#include "platform/text.h"

namespace platform::x11 {

// From an input method's UTF-8 result.
Text KeyUnitsFromUtf8(std::string_view utf8);
// From XLookupString's result, which is Latin-1.
Text KeyUnitsFromLatin1(std::string_view latin1);
// Keys whose X text Windows does not report as characters (Delete gives DEL on X).
bool KeysymIsNotCharacter(unsigned long keysym);

} // namespace platform::x11
