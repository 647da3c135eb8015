#pragma once
#include "platform/text.h"

namespace platform::win32 {

// "C:\\dir\\mSwatchet.exe" -> "mswatchet": the file name up to its first dot, every character
// after the first in lower case (as CharLowerBuffW cases them).
Text TitleFromModulePath(const Text &path);

} // namespace platform::win32
