#pragma once
// What a back end hands over for one of its windows or controls, so that assistive technology
// can read and use it. Everything is asked for when a client asks, never ahead.
#include <optional>
#include <string>

namespace platform::accessibility {

enum class Role { Application, Frame, Dialog, Alert, PushButton, Label };

struct Description {
  Role role = Role::Label;
  std::string name;   // UTF-8
  std::string action; // what the one action does ("Copy"); empty: no action
};

// In screen pixels.
struct Extents {
  int x = 0, y = 0, width = 0, height = 0;
};

class Node {
public:
  virtual Description Describe() const = 0;
  // Nothing when the window is not on the screen.
  virtual std::optional<Extents> ScreenExtents() const = 0;
  // The action, as a click would do it. Runs from the event loop, never inside a client's call.
  virtual void Act() {}

protected:
  ~Node() = default;
};

} // namespace platform::accessibility
