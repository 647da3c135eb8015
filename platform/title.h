#pragma once
// The application's default title, as both builds derive it from the executable's path.
#include "platform/text.h"

namespace platform {

// The file name without its folders, cut at its first dot, every character after the first
// in lower case: "C:\dir\mSwatchet.exe" and "/usr/bin/mSwatchet" both give "mswatchet".
Text TitleFromModulePath(const Text &path);

} // namespace platform
