#pragma once
// An X server inside the test's Wayland session whose root reads succeed, with black: Xwayland
// started rootful (without -rootless), a Wayland client showing its whole root in one window.
// It is Xwayland all the same, so a program on it is in the Wayland session.
#include <memory>
#include <string>

#include "tests/support/process.h"

class RootfulXwayland {
public:
  // Starts it with the Wayland display of this process's environment; throws when it does not
  // come up. `log` gets its output.
  explicit RootfulXwayland(const std::string &log);

  const std::string &Display() const { return display_; }

private:
  std::unique_ptr<test_support::ChildProcess> server_;
  std::string display_;
};
