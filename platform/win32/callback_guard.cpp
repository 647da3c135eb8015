/*
 * Carries one exception per thread from a window procedure to the code that runs the message loop.
 */
#include "platform/win32/callback_guard.h"

#include <exception>
#include <utility>

#include "platform/win32/windows_api.h"

namespace platform::win32 {

namespace {

thread_local std::exception_ptr parked;

} // namespace

void ParkCurrentException() noexcept {
  if (!parked) {
    parked = std::current_exception();
    PostQuitMessage(1);
  }
}

void RethrowParkedException() {
  // Emptied before the throw, so the next call finds nothing.
  if (std::exception_ptr e = std::exchange(parked, nullptr))
    std::rethrow_exception(e);
}

} // namespace platform::win32
