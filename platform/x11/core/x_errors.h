#pragma once
// How the program meets X errors. Requests that may fail for reasons outside its control
// (reading a screen that just changed size, writing to another client's window that may be
// gone) are issued inside a QuietRequests scope and their errors are dropped; any other error
// is reported on stderr and the program carries on, instead of Xlib's default exit. Losing the
// connection ends the program at once with one line and exit code 1.
#include <X11/Xlib.h>

namespace platform::x11 {

// Idempotent; affects the whole process, as Xlib's handlers do.
void InstallErrorHandlers();
// Before a display is closed: its quiet scopes must not be looked at any more.
void ForgetDisplay(Display *display) noexcept;

class QuietRequests {
public:
  explicit QuietRequests(Display *display);
  ~QuietRequests();
  QuietRequests(const QuietRequests &) = delete;
  QuietRequests &operator=(const QuietRequests &) = delete;

  // Whether one of the scope's requests has failed so far (errors arrive as the server
  // answers: after a round trip, or after XSync).
  bool Failed() const;

private:
  Display *display_;
  unsigned long first_;
  int slot_;
};

} // namespace platform::x11
