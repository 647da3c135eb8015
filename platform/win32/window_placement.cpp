/*
 * Adapts the shared placement rule to Win32 types, and applies it to live windows by measuring
 * both, picking a corner within the anchor's monitor and moving once.
 */
#include "platform/win32/window_placement.h"

#include "platform/placement.h"

namespace platform::win32 {

POINT PlaceBeside(const RECT &anchor, SIZE size, const RECT &workArea) {
  const Corner at =
      platform::PlaceBeside({static_cast<int>(anchor.left), static_cast<int>(anchor.top),
                             static_cast<int>(anchor.right), static_cast<int>(anchor.bottom)},
                            static_cast<int>(size.cx), static_cast<int>(size.cy),
                            {static_cast<int>(workArea.left), static_cast<int>(workArea.top),
                             static_cast<int>(workArea.right), static_cast<int>(workArea.bottom)});
  return {at.x, at.y};
}

void MoveBeside(HWND window, HWND anchor) {
  RECT anchorRect{}, own{};
  if (!GetWindowRect(anchor, &anchorRect) || !GetWindowRect(window, &own))
    return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // An anchor wholly off screen still yields the nearest monitor; cbSize must be set before this
  // call.
  if (!GetMonitorInfoW(MonitorFromWindow(anchor, MONITOR_DEFAULTTONEAREST), &monitor))
    return;
  const POINT at =
      PlaceBeside(anchorRect, {own.right - own.left, own.bottom - own.top}, monitor.rcWork);
  // The zero width and height are ignored under SWP_NOSIZE; stacking order and activation stay as
  // they were.
  SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace platform::win32
