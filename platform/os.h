#pragma once
// Operating-system services the portable code needs, one small function or class each.
// Implemented in win32/ over the Win32 API and in posix/ for Linux.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace platform {

// Milliseconds since the system started, wrapping after 2^32 ms (GetTickCount).
std::uint32_t TickCount32();

// Process id of the owner of the application's window: this program's process.
std::uint32_t ApplicationProcessId();

// Full path of the running executable, as the OS reports the process's own module.
Text ModuleFileName();
// Whether `c` separates the folders of a path ('\\' and '/' on Windows, '/' elsewhere).
bool IsPathSeparator(char16_t c);
// Every character in lower case as the OS cases it (CharLowerBuffW on Windows).
Text LowerCase(Text text);

// The calendar record of the OS (SYSTEMTIME's fields).
struct SystemTime {
  std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  std::uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

SystemTime LocalNow();

// UTC to the current time zone's local time, with its daylight-saving rules.
// Throws EOSError when the OS refuses the conversion.
SystemTime UtcToLocal(const SystemTime &utc);

// The version resource of an executable, as GetFileVersionInfoSizeW / GetFileVersionInfoW /
// VerQueryValueW(L"\\") see it. Size 0 means no version information.
std::uint32_t FileVersionInfoSize(const Text &path);
// Reads at most `size` bytes (as FileVersionInfoSize answered) of the version information.
bool FileVersionInfo(const Text &path, std::uint32_t size, std::vector<std::byte> &buffer);
// The root block's value inside a buffer filled by FileVersionInfo.
bool QueryRootBlock(const std::vector<std::byte> &buffer, const std::byte *&value,
                    std::uint32_t &length);

// A file open for reading only, others denied writing while it is open.
class ReadOnlyFile {
public:
  explicit ReadOnlyFile(const Text &path); // throws EFOpenError
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile &) = delete;
  ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

  // Reads exactly count bytes; throws EReadError when fewer are there.
  void ReadExact(void *buffer, std::size_t count);
  // Moves the read position; a position the OS refuses leaves it where it was.
  void SeekFromStart(std::int64_t offset) noexcept;

private:
  std::intptr_t handle_;
};

} // namespace platform
