#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "pe_image_builder.h"
#include "platform/date_time.h"
#include "q27/exe_info.h"
#include "q27/exe_info_internal.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using namespace pe_test;
using test_support::TempDir;

// Built by the project's mingw-w64 toolchain next to this test (see CMakeLists.txt).
std::filesystem::path Fixture(const char *name) {
  return std::filesystem::path(MSW_PE_FIXTURE_DIR) / name;
}

#ifdef MSW_PE_FIXTURES_MISSING
#define SKIP_WITHOUT_FIXTURES()                                                                    \
  GTEST_SKIP() << "i686-w64-mingw32-gcc or i686-w64-mingw32-windres not found at configure "       \
                  "time; the Windows fixture executables were not built"
#else
#define SKIP_WITHOUT_FIXTURES() (void)0
#endif

const Text kUnknown = u"?.?.?.?";

TEST(GetProjectVersion, ReadsTheVersionResourcesOfRealExecutables) {
  SKIP_WITHOUT_FIXTURES();
  const Text v1 = Fixture("version_1_0_0_0.exe").u16string();
  const Text v2 = Fixture("version_2_10_3_456.exe").u16string();
  const Text plain = Fixture("no_version.exe").u16string();
  const Text missing = Fixture("not_there.exe").u16string();
  struct Case {
    Text exename;
    bool build, numbuild;
    Text expected;
  };
  const Case cases[] = {
      {v1, true, false, u"1.0.0 (build 0)"},
      {v1, true, true, u"1.0.0.0"},
      {v1, false, false, u"1.0.0"},
      {v1, false, true, u"1.0.0"},
      {v2, true, false, u"2.10.3 (build 456)"},
      {v2, true, true, u"2.10.3.456"},
      {v2, false, true, u"2.10.3"},
      {u" \t\r\n" + v2 + u"\x01 \x1F\x20", true, true, u"2.10.3.456"},
      {plain, true, false, kUnknown},
      {plain, false, false, kUnknown},
      {missing, true, true, kUnknown},
      {Fixture("").u16string(), true, true, kUnknown}, // a directory
  };
  for (const Case &c : cases)
    EXPECT_EQ(xGetProjectVersion(c.exename, c.build, c.numbuild), c.expected)
        << std::filesystem::path(c.exename).string() << " build=" << c.build
        << " numbuild=" << c.numbuild;
}

// A root value shorter than the 52 bytes of VS_FIXEDFILEINFO must not be read past its end:
// the resource is sized exactly, so a 52-byte read would leave the buffer.
TEST(GetProjectVersion, ShortRootValueGivesUnknown) {
  const TempDir dir;
  const Bytes fixed = FixedFileInfo(3, 1, 4, 15);
  const auto full = dir.Write("full.exe", VersionImage(false, VersionInfo(fixed)).bytes);
  const auto shortened = dir.Write(
      "short.exe", VersionImage(false, VersionInfo(Bytes(fixed.begin(), fixed.end() - 4))).bytes);

  EXPECT_EQ(xGetProjectVersion(full.u16string(), true, false), u"3.1.4 (build 15)");
  EXPECT_EQ(xGetProjectVersion(shortened.u16string(), true, false), kUnknown);
}

#ifndef _WIN32
TEST(GetProjectVersion, FifoIsNoExecutable) {
  const TempDir dir;
  const auto fifo = dir.Path() / "fifo.exe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(xGetProjectVersion(fifo.u16string(), true, true), kUnknown); // and does not block
}
#endif

TEST(PEHeaderDateTime, RealExecutablesCarryTheirLinkTime) {
  SKIP_WITHOUT_FIXTURES();
  const auto exe = Fixture("version_1_0_0_0.exe");
  const TDateTime linked = xPEHeaderDateTimeUTC(exe.u16string());

  // The linker stamps the time it wrote the file (no deterministic mode in these builds).
  const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(exe));
  const double writtenSeconds = std::chrono::duration<double>(written.time_since_epoch()).count();
  const TDateTime writtenDay = platform::kUnixEpoch + writtenSeconds / 86400.0;
  EXPECT_LT(std::abs(linked - writtenDay), 1.0)
      << "link time " << linked << ", file written " << writtenDay
      << " (is SOURCE_DATE_EPOCH set, or the linker deterministic?)";

  // Local time is UTC moved by the zone's offset, which never exceeds 14 hours.
  const TDateTime local = xPEHeaderDateTime(exe.u16string());
  EXPECT_EQ(local, xGMTToLocalTime(linked));
  EXPECT_LE(std::abs(local - linked), 14.0 / 24.0 + 1e-9);
}

} // namespace
