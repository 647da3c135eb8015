/*
 * Keeps one file open for reading from construction to destruction, with the handle stored as an
 * integer. Reads advance the system's file pointer, which a seek moves, so the order of calls
 * decides what is read.
 */
#include <windows.h>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/win32/application_window.h"

namespace platform {

namespace {
HANDLE AsHandle(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}
} // namespace

ReadOnlyFile::ReadOnlyFile(const Text &path) {
  const std::wstring name(path.begin(), path.end());
  // Others may read the file meanwhile, but opening it for writing fails while this handle lives.
  const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    throw EFOpenError("Cannot open file \"" + ToUtf8(path) + "\". " + win32::ErrorMessage(code));
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
}

ReadOnlyFile::~ReadOnlyFile() {
  CloseHandle(AsHandle(handle_));
}

void ReadOnlyFile::ReadExact(void *buffer, std::size_t count) {
  auto *out = static_cast<char *>(buffer);
  while (count > 0) {
    DWORD got = 0;
    // ReadFile counts in 32 bits, so large reads go in pieces: 0x18000000 bytes become 0x10000000,
    // then 0x08000000.
    const DWORD want = count > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count);
    // Success with zero bytes is the end of the file, an error here because bytes are still owed.
    if (!ReadFile(AsHandle(handle_), out, want, &got, nullptr) || got == 0)
      throw EReadError("Stream read error");
    out += got;
    count -= got;
  }
}

void ReadOnlyFile::SeekFromStart(std::int64_t offset) noexcept {
  // A negative position is refused by the OS and the file pointer stays where it was.
  LARGE_INTEGER to;
  to.QuadPart = offset;
  (void)SetFilePointerEx(AsHandle(handle_), to, nullptr, FILE_BEGIN);
}

} // namespace platform
