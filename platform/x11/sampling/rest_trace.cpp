#include "platform/x11/sampling/rest_trace.h"

#include <cstdio>
#include <cstdlib>

namespace platform::x11 {

void TraceRest(bool resting) {
  static std::FILE *const trace = [] {
    const char *path = std::getenv("MSW_REST_TRACE");
    return path && *path ? std::fopen(path, "a") : nullptr;
  }();
  if (!trace)
    return;
  std::fputs(resting ? "rest\n" : "awake\n", trace);
  std::fflush(trace);
}

} // namespace platform::x11
