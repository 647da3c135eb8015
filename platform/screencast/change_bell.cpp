#include "platform/screencast/change_bell.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::screencast {

ChangeBell::ChangeBell() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ChangeBell::~ChangeBell() {
  if (fd_ >= 0)
    close(fd_);
}

void ChangeBell::Ring() {
  // The exchange lets one writer of a round through: two threads write, the reader wakes once.
  if (fd_ < 0 || !armed_.exchange(false))
    return;
  const std::uint64_t one = 1;
  // Only a full counter (2^64 - 2 unread rings) refuses, and it is readable then anyway.
  while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool ChangeBell::Take() {
  if (fd_ < 0)
    return false;
  std::uint64_t rings = 0;
  ssize_t got;
  while ((got = read(fd_, &rings, sizeof rings)) < 0 && errno == EINTR) {
  }
  return got == sizeof rings;
}

} // namespace platform::screencast
