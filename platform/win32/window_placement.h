#pragma once
// Where a second window goes: beside the one it belongs to, on that window's monitor.
#include "platform/win32/windows_api.h"

namespace platform::win32 {

// The top-left corner for a window of `size` beside `anchor` (outer rectangles, desktop
// pixels) within `workArea`, by the rule both builds follow (platform/placement.h).
POINT PlaceBeside(const RECT &anchor, SIZE size, const RECT &workArea);

// The same for real windows: `window` moved beside `anchor` on the anchor's monitor.
void MoveBeside(HWND window, HWND anchor);

} // namespace platform::win32
