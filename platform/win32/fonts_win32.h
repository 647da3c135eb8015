#pragma once
#include "platform/gui.h"
#include "platform/win32/gdi_handles.h"

namespace platform::win32 {

// The font's face at its height in pixels, no DPI scaling. When the face is missing, the
// system's font mapper picks the nearest one. Null only if GDI refuses outright, in which case
// the DC's default font is used.
FontObject CreateFontFor(const Font &font);

} // namespace platform::win32
