#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/date_time.h"
#include "q27/app_info.h"
#include "q27/date_text.h"

namespace {

std::uint32_t OsProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<std::uint32_t>(getpid());
#endif
}

#ifdef _WIN32
// The link time stamp of the running image, read from its loaded header (not from the file,
// as the library does) and turned into local time by the system.
TDateTime OwnHeaderTimeLocal() {
  const auto *base = reinterpret_cast<const unsigned char *>(GetModuleHandleW(nullptr));
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  // FILETIME counts 100 ns from 1601; the stamp, seconds from 1970.
  const ULONGLONG ticks = (nt->FileHeader.TimeDateStamp + 11644473600ULL) * 10000000ULL;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local{};
  SYSTEMTIME utcTime{}, localTime{};
  FileTimeToSystemTime(&utc, &utcTime);
  SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &localTime);
  SystemTimeToFileTime(&localTime, &local);
  const ULONGLONG localTicks =
      (static_cast<ULONGLONG>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
  // TDateTime counts days from 1899-12-30, 109205 days after 1601-01-01.
  return static_cast<double>(localTicks) / 864000000000.0 - 109205.0;
}
#endif

Text Decimal(std::int64_t n) {
  const std::string s = std::to_string(n);
  return Text(s.begin(), s.end());
}

TEST(AppInfo, StartupFillsTheRecord) {
  const TDateTime before = platform::EncodeDateTime(platform::LocalNow());
  Q27Startup();
  const TDateTime after = platform::EncodeDateTime(platform::LocalNow());

  EXPECT_EQ(xApp.ProcId, OsProcessId());
  EXPECT_EQ(xApp.ProcId_str, Decimal(xApp.ProcId));
  EXPECT_GT(xApp.LaunchId, 0);
  EXPECT_EQ(xApp.LaunchId_str, Decimal(xApp.LaunchId));
  EXPECT_GE(xApp.LaunchTime, before);
  EXPECT_LE(xApp.LaunchTime, after);

#ifdef _WIN32
  // This test program carries the same version resource as the application.
  EXPECT_EQ(xApp.Appversion, u"1.0.0 (build 0)");
  EXPECT_EQ(xApp.Appversion_log, u"1.0.0.0");
  // The build time is the stamp in this executable's own header, as local time.
  EXPECT_NEAR(xApp.AppCompil, OwnHeaderTimeLocal(), 0.5 / 86400);
  EXPECT_EQ(xApp.AppCompil_str, DTToDn4Tn6(xApp.AppCompil));
#else
  // A Linux executable has neither a version resource nor a PE header: start-up goes on.
  EXPECT_EQ(xApp.Appversion, u"?.?.?.?");
  EXPECT_EQ(xApp.Appversion_log, u"?.?.?.?");
  EXPECT_EQ(xApp.AppCompil, 0.0);
  EXPECT_EQ(xApp.AppCompil_str, u"?");
#endif

  Q27Shutdown();
  EXPECT_TRUE(xApp.Appversion.empty());
  EXPECT_TRUE(xApp.AppCompil_str.empty());
  Q27_DateSeparator = u"/"; // the other tests of this program still write dates
  Q27_TimeSeparator = u":";
}

} // namespace
