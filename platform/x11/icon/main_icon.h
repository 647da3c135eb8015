#pragma once
// The program's icon file (resources/mainicon.ico), built into the executable. Empty when the
// build found no icon file.
#include <span>

namespace platform::x11 {

std::span<const unsigned char> MainIconFile();

} // namespace platform::x11
