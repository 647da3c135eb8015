#include "platform/x11/core/x_errors.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "identity.h"

namespace platform::x11 {

namespace {

// A scope still open: its requests so far, and whether one has failed.
struct OpenScope {
  Display *display;
  unsigned long first;
  int slot;
  bool failed;
};

// Requests of closed scopes whose errors may still arrive. Back-to-back scopes (one per pair of
// a MULTIPLE request, say) merge into one range, so the list stays short even when the server
// answers nothing for a long while.
struct QuietRange {
  Display *display;
  unsigned long first, end;
};

// Guarded: the tests talk to the server from a second thread on a second connection.
std::mutex scopesMutex;
std::vector<OpenScope> openScopes; // nested scopes: a few at most
std::vector<QuietRange> closedRanges;
int nextSlot = 1;

// Ranges whose requests the server has answered can no longer match an error.
void DropAnswered() {
  std::erase_if(closedRanges, [](const QuietRange &r) {
    return LastKnownRequestProcessed(r.display) + 1 >= r.end;
  });
}

void AddClosed(QuietRange range) {
  while (!closedRanges.empty() && closedRanges.back().display == range.display &&
         closedRanges.back().first <= range.end && range.first <= closedRanges.back().end) {
    range.first = std::min(range.first, closedRanges.back().first);
    range.end = std::max(range.end, closedRanges.back().end);
    closedRanges.pop_back();
  }
  closedRanges.push_back(range);
}

// Whether a quiet scope covers the failed request; marks the open ones that do.
bool Quiet(Display *display, unsigned long serial) {
  bool quiet = false;
  for (OpenScope &s : openScopes)
    if (s.display == display && serial >= s.first)
      quiet = s.failed = true;
  return quiet || std::any_of(closedRanges.begin(), closedRanges.end(), [&](const QuietRange &r) {
           return r.display == display && serial >= r.first && serial < r.end;
         });
}

int OnError(Display *display, XErrorEvent *error) {
  {
    const std::lock_guard lock(scopesMutex);
    if (Quiet(display, error->serial))
      return 0;
  }
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, MSW_PRODUCT_NAME ": X error: %s (request %u.%u, resource 0x%lx)\n", text,
               static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
               error->resourceid);
  return 0;
}

int OnConnectionLost(Display *) {
  static const char message[] = MSW_PRODUCT_NAME ": lost the connection to the display\n";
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
  const std::lock_guard lock(scopesMutex);
  std::erase_if(openScopes, [display](const OpenScope &s) { return s.display == display; });
  std::erase_if(closedRanges, [display](const QuietRange &r) { return r.display == display; });
}

QuietRequests::QuietRequests(Display *display) : display_(display), first_(NextRequest(display)) {
  const std::lock_guard lock(scopesMutex);
  slot_ = nextSlot++;
  openScopes.push_back({display_, first_, slot_, false});
}

QuietRequests::~QuietRequests() {
  const std::lock_guard lock(scopesMutex);
  // Scopes nest, so this one is found at or near the end.
  const auto self = std::find_if(openScopes.rbegin(), openScopes.rend(),
                                 [this](const OpenScope &s) { return s.slot == slot_; });
  if (self != openScopes.rend())
    openScopes.erase(std::next(self).base());
  AddClosed({display_, first_, std::max(NextRequest(display_), first_ + 1)});
  DropAnswered();
}

bool QuietRequests::Failed() const {
  const std::lock_guard lock(scopesMutex);
  return std::any_of(openScopes.rbegin(), openScopes.rend(),
                     [this](const OpenScope &s) { return s.slot == slot_ && s.failed; });
}

} // namespace platform::x11
