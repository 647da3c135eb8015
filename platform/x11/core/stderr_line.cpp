#include "platform/x11/core/stderr_line.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "identity.h"

namespace platform::x11 {

void WriteLineTo(int fd, const std::string &message) noexcept {
  // A write is whole on its own only up to a pipe's buffer size; the lock keeps longer lines
  // (and partial writes) whole among this process's threads.
  static std::mutex writing;
  try {
    std::string line = MSW_PRODUCT_NAME ": ";
    line.reserve(line.size() + message.size() + 1);
    for (const char c : message)
      line += c == '\n' || c == '\r' ? ' ' : c;
    line += '\n';
    const std::lock_guard<std::mutex> lock(writing);
    for (std::size_t done = 0; done < line.size();) {
      const ssize_t wrote = write(fd, line.data() + done, line.size() - done);
      if (wrote < 0 && errno == EINTR)
        continue;
      if (wrote <= 0)
        return; // nowhere to say it
      done += static_cast<std::size_t>(wrote);
    }
  } catch (...) {
    // Out of memory: the line is lost, the program goes on.
  }
}

void WriteLine(const std::string &message) noexcept {
  WriteLineTo(STDERR_FILENO, message);
}

} // namespace platform::x11
