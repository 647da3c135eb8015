#pragma once
// The application's default title from the executable's path.
#include "platform/text.h"

namespace platform::x11 {

// The file name without its directory, cut at its first dot, every character after the first
// in lower case: "/usr/bin/mSwatchet" -> "mswatchet".
Text TitleFromExecutablePath(const Text &path);

// Lower case for the letters of Latin-1, Latin Extended-A, Greek and Cyrillic; anything else
// unchanged.
char16_t LowerCase(char16_t c);

} // namespace platform::x11
