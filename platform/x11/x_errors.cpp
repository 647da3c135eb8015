#include "platform/x11/x_errors.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform::x11 {

namespace {

struct QuietRange {
  Display *display;
  unsigned long first, end; // end 0: the scope is still open
  int slot;
  bool failed;
};

// Guarded: the tests talk to the server from a second thread on a second connection.
std::mutex rangesMutex;
std::vector<QuietRange> ranges;
int nextSlot = 1;

// Ranges whose requests the server has answered can no longer match an error.
void DropAnswered() {
  std::erase_if(ranges, [](const QuietRange &r) {
    return r.end != 0 && LastKnownRequestProcessed(r.display) + 1 >= r.end;
  });
}

int OnError(Display *display, XErrorEvent *error) {
  {
    const std::lock_guard lock(rangesMutex);
    for (QuietRange &r : ranges) {
      if (r.display == display && error->serial >= r.first &&
          (r.end == 0 || error->serial < r.end)) {
        r.failed = true;
        return 0;
      }
    }
  }
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "mSwatchet: X error: %s (request %u.%u, resource 0x%lx)\n", text,
               static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
               error->resourceid);
  return 0;
}

int OnConnectionLost(Display *) {
  static const char message[] = "mSwatchet: lost the connection to the display\n";
  // Nothing more may be done with Xlib now; skip the exit handlers that would use it.
  (void)!write(STDERR_FILENO, message, sizeof message - 1);
  _exit(1);
}

} // namespace

void InstallErrorHandlers() {
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnConnectionLost);
}

void ForgetDisplay(Display *display) noexcept {
  const std::lock_guard lock(rangesMutex);
  std::erase_if(ranges, [display](const QuietRange &r) { return r.display == display; });
}

QuietRequests::QuietRequests(Display *display) : display_(display), first_(NextRequest(display)) {
  const std::lock_guard lock(rangesMutex);
  DropAnswered();
  slot_ = nextSlot++;
  ranges.push_back({display_, first_, 0, slot_, false});
}

QuietRequests::~QuietRequests() {
  const std::lock_guard lock(rangesMutex);
  for (QuietRange &r : ranges)
    if (r.slot == slot_)
      r.end = std::max(NextRequest(display_), first_ + 1);
  DropAnswered();
}

bool QuietRequests::Failed() const {
  const std::lock_guard lock(rangesMutex);
  return std::any_of(ranges.begin(), ranges.end(),
                     [this](const QuietRange &r) { return r.slot == slot_ && r.failed; });
}

} // namespace platform::x11
