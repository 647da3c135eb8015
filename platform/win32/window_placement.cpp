#include "platform/win32/window_placement.h"

#include <algorithm>

namespace platform::win32 {

POINT PlaceBeside(const RECT &anchor, SIZE size, const RECT &workArea) {
  LONG x = anchor.right;
  if (x + size.cx > workArea.right && anchor.left - size.cx >= workArea.left)
    x = anchor.left - size.cx;
  // Never past the right or bottom edge, and never so far left or up that the title bar is out
  // of reach, even on a monitor smaller than the window.
  x = std::max(workArea.left, std::min(x, workArea.right - size.cx));
  const LONG y = std::max(workArea.top, std::min(anchor.top, workArea.bottom - size.cy));
  return {x, y};
}

void MoveBeside(HWND window, HWND anchor) {
  RECT anchorRect{}, own{};
  if (!GetWindowRect(anchor, &anchorRect) || !GetWindowRect(window, &own))
    return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(anchor, MONITOR_DEFAULTTONEAREST), &monitor))
    return;
  const POINT at =
      PlaceBeside(anchorRect, {own.right - own.left, own.bottom - own.top}, monitor.rcWork);
  SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace platform::win32
