/*
 * Finds a window's place on the screen by asking the X server at each call, and translates the
 * forms' roles into those of the accessibility tree.
 */
#include "platform/x11/windows/accessible_x11.h"

#include "platform/x11/core/x_errors.h"

namespace platform::x11 {

std::optional<accessibility::Extents> ScreenExtentsOf(const Connection &connection, Window window) {
  Display *display = connection.Dpy();
  const QuietRequests quiet(display); // the window may be gone by now
  XWindowAttributes attributes{};
  // IsViewable also rules out a mapped window that has an unmapped ancestor.
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return std::nullopt;
  int x = 0, y = 0;
  Window child = None;
  // The attributes give a position relative to the parent, so the window's own corner (0, 0) is
  // translated to root coordinates instead.
  if (!XTranslateCoordinates(display, window, connection.Root(), 0, 0, &x, &y, &child))
    return std::nullopt;
  return accessibility::Extents{x, y, attributes.width, attributes.height};
}

accessibility::Role RoleOf(AccessibleRole role) {
  switch (role) {
  case AccessibleRole::Frame:
    return accessibility::Role::Frame;
  case AccessibleRole::PushButton:
    return accessibility::Role::PushButton;
  case AccessibleRole::Label:
    return accessibility::Role::Label;
  case AccessibleRole::Dialog:
    return accessibility::Role::Dialog;
  }
  return accessibility::Role::Label;
}

} // namespace platform::x11
