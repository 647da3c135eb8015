/*
 * Answers small system queries through POSIX calls and Linux's /proc. Both time functions fill a
 * std::tm and pass it to FromTm, which builds the SystemTime. Nothing is kept between calls.
 */
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/os.h"

namespace platform {

std::uint32_t TickCount32() {
  // The monotonic clock does not jump when the wall clock is set, so differences between ticks
  // stay meaningful.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u;
  // The low 32 bits start again at 0 after 2^32 ms, about 49.7 days.
  return static_cast<std::uint32_t>(ms); // wraps like GetTickCount
}

std::uint32_t ApplicationProcessId() {
  return static_cast<std::uint32_t>(getpid());
}

Text ModuleFileName() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0)
      return Text();
    // readlink cuts a long path silently and adds no terminator, so a full buffer may mean a cut
    // path: 256 bytes returned into 256 leads to another try with 512.
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return FromUtf8(path);
    }
    path.resize(path.size() * 2);
  }
}

namespace {

SystemTime FromTm(const std::tm &tm, std::uint16_t milliseconds) {
  SystemTime t;
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
  t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
  t.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
  t.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
  t.day = static_cast<std::uint16_t>(tm.tm_mday);
  t.hour = static_cast<std::uint16_t>(tm.tm_hour);
  t.minute = static_cast<std::uint16_t>(tm.tm_min);
  t.second = static_cast<std::uint16_t>(tm.tm_sec);
  t.milliseconds = milliseconds;
  return t;
}

} // namespace

SystemTime LocalNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return FromTm(tm, static_cast<std::uint16_t>(ts.tv_nsec / 1'000'000));
}

SystemTime UtcToLocal(const SystemTime &utc) {
  std::tm tm{};
  tm.tm_year = utc.year - 1900;
  tm.tm_mon = utc.month - 1;
  tm.tm_mday = utc.day;
  tm.tm_hour = utc.hour;
  tm.tm_min = utc.minute;
  tm.tm_sec = utc.second;
  errno = 0;
  const time_t seconds = timegm(&tm);
  std::tm local{};
  // -1 is also the valid time 1969-12-31 23:59:59 UTC, so errno, cleared beforehand, tells failure
  // from that second.
  if ((seconds == static_cast<time_t>(-1) && errno != 0) || !localtime_r(&seconds, &local)) {
    const int code = errno ? errno : EOVERFLOW;
    throw EOSError(static_cast<unsigned>(code), std::strerror(code));
  }
  return FromTm(local, utc.milliseconds);
}

} // namespace platform
