#pragma once
// The clipboard text in the encodings selection targets ask for.
#include <string>

#include "platform/text.h"

namespace platform::x11 {

// ISO Latin-1, as the STRING target requires; characters it lacks become '?'.
std::string ToLatin1(const Text &text);
bool FitsLatin1(const Text &text);

} // namespace platform::x11
