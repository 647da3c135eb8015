/*
 * Hands bytes to code that opens files by path, through a memfd named under /proc/self/fd. That
 * name works only while the descriptor stays open.
 */
#include "scratch_file.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const char *what) {
  std::perror(what);
  std::abort();
}

} // namespace

ScratchFile::ScratchFile() : fd_(memfd_create("msw-fuzz", MFD_CLOEXEC)) {
  if (fd_ < 0)
    Fail("memfd_create");
  path_ = platform::FromUtf8("/proc/self/fd/" + std::to_string(fd_));
}

ScratchFile::~ScratchFile() {
  close(fd_);
}

void ScratchFile::Fill(const std::uint8_t *data, std::size_t size) {
  // Emptying first keeps a shorter input from ending in the tail of a longer one.
  if (ftruncate(fd_, 0) != 0)
    Fail("ftruncate");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0)
      Fail("pwrite");
    done += static_cast<std::size_t>(n);
  }
}
