/*
 * Opens a file for reading, hands out its bytes in exact counts and moves the read position; the
 * descriptor lives from constructor to destructor, and failures to open or read throw.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/os.h"

namespace platform {

ReadOnlyFile::ReadOnlyFile(const Text &path) {
  const std::string name = ToUtf8(path);
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw EFOpenError("Cannot open file \"" + name + "\". " + std::strerror(errno));
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // The destructor does not run when the constructor throws, so the descriptor must be closed
    // here.
    close(fd); // a directory is no file to read, as on Windows
    throw EFOpenError("Cannot open file \"" + name + "\". " + std::strerror(EISDIR));
  }
  handle_ = fd;
}

ReadOnlyFile::~ReadOnlyFile() {
  close(static_cast<int>(handle_));
}

void ReadOnlyFile::ReadExact(void *buffer, std::size_t count) {
  auto *out = static_cast<char *>(buffer);
  // read may return fewer bytes than asked: 100 wanted and 60 received leaves 40 for the next
  // round. End of file before count is reached throws, with the buffer partly filled.
  while (count > 0) {
    const ssize_t n = read(static_cast<int>(handle_), out, count);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw EReadError("Stream read error");
    out += n;
    count -= static_cast<std::size_t>(n);
  }
}

void ReadOnlyFile::SeekFromStart(std::int64_t offset) noexcept {
  // lseek refuses a negative offset with EINVAL and keeps the position.
  (void)lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET);
}

} // namespace platform
