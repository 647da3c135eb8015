// Version resources read straight out of the PE file, where Windows would ask its loader.
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/os.h"
#include "platform/pe/version_resource.h"

namespace platform {
namespace {

// Sole owner of a descriptor, closed on destruction; -1 means it holds none. Moving leaves -1 in
// the source, so the same descriptor is not closed twice.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      close(fd_);
  }
  FileDescriptor(FileDescriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor &operator=(FileDescriptor &&other) noexcept {
    if (this != &other) {
      if (fd_ >= 0)
        close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;

  int Get() const noexcept { return fd_; }

private:
  int fd_;
};

class PosixFile final : public pe::RandomAccess {
public:
  // Nothing unless path names a regular file that can be read.
  static std::optional<PosixFile> Open(const Text &path) {
    // O_NONBLOCK: a FIFO at the path must not hang the open; it is refused below anyway.
    FileDescriptor fd(open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    // The descriptor is tested first, so info is looked at only after fstat has filled it. On each
    // refusal, fd's destructor closes what was opened.
    if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
      return std::nullopt;
    return PosixFile(std::move(fd), static_cast<std::uint64_t>(info.st_size));
  }

  std::uint64_t Size() const override { return size_; }

  // pread takes its own offset and leaves the file position alone, so reads do not depend on their
  // order. Short reads continue where they stopped; reaching the end of the file first gives
  // false, with out perhaps partly filled. An empty out succeeds at any offset.
  bool ReadAt(std::uint64_t offset, std::span<std::byte> out) const override {
    while (!out.empty()) {
      // A larger offset would not fit in the signed off_t that pread takes.
      if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return false;
      const ssize_t n = pread(fd_.Get(), out.data(), out.size(), static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      out = out.subspan(static_cast<std::size_t>(n));
      offset += static_cast<std::uint64_t>(n);
    }
    return true;
  }

private:
  PosixFile(FileDescriptor fd, std::uint64_t size) noexcept : fd_(std::move(fd)), size_(size) {}

  FileDescriptor fd_;
  std::uint64_t size_;
};

} // namespace

// Gives 0 both for a file that cannot be opened and for one without a version resource.
std::uint32_t FileVersionInfoSize(const Text &path) {
  const auto file = PosixFile::Open(path);
  const auto extent = file ? pe::FindVersionResource(*file) : std::nullopt;
  return extent ? extent->size : 0;
}

// Opens and searches the file anew, independently of FileVersionInfoSize. The buffer is replaced
// only on success and may end up shorter than size: a 700-byte resource with size 1000 gives 700
// bytes.
bool FileVersionInfo(const Text &path, std::uint32_t size, std::vector<std::byte> &buffer) {
  const auto file = PosixFile::Open(path);
  auto blob = file ? pe::ReadVersionResource(*file) : std::nullopt;
  if (!blob || size == 0)
    return false;
  if (blob->size() > size)
    blob->resize(size); // like GetFileVersionInfoW, no more than the caller asked for
  buffer = std::move(*blob);
  return true;
}

// On success value points into buffer, not to a copy, so it holds only until buffer is changed or
// destroyed. On failure value and length keep what they had.
bool QueryRootBlock(const std::vector<std::byte> &buffer, const std::byte *&value,
                    std::uint32_t &length) {
  const auto root = pe::QueryRoot(buffer);
  if (!root)
    return false;
  value = root->data();
  length = static_cast<std::uint32_t>(root->size());
  return true;
}

} // namespace platform
