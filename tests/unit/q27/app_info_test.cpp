#include <gtest/gtest.h>

#include <cmath>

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
  // Linked moments ago: the header's build time is today, as local time.
  EXPECT_LT(std::fabs(xApp.AppCompil - after), 1.0);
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
