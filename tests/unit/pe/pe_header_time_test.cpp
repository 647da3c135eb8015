/*
 * Tests reading the TimeDateStamp from a PE file's headers, using small generated files instead of
 * real executables. HeaderFile describes one file and turns it into bytes; a case changes the
 * fields that matter to it, and the test writes the bytes into a temporary directory and passes
 * the path to xPEHeaderDateTimeUTC. Broken files must end in the expected exception type and
 * message with the file closed again, and good ones must give the exact UTC date and time.
 */
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "pe_image_builder.h"
#include "platform/date_time.h"
#include "platform/errors.h"
#include "q27/exe_info_internal.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pe_test;
using test_support::TempDir;

// A file holding just what the header reader looks at: "MZ", e_lfanew and, at nt, "PE\0\0"
// followed by the file header's TimeDateStamp.
struct HeaderFile {
  // A 64-byte DOS header plus the 248 bytes of PE32 NT headers: 4 for the signature, 20 for the
  // file header, 224 for the optional header.
  std::size_t size = 64 + 248;
  bool mz = true;
  // lfanew is the pointer stored in the file and nt the place where the signature is written. They
  // are separate so that a case can make the pointer miss the signature.
  std::uint32_t lfanew = 64;
  std::size_t nt = 64;
  bool pe = true;
  std::uint32_t stamp = 0;
  std::uint16_t optionalMagic = 0x10B;

  Bytes Make() const {
    Bytes b(size);
    if (mz && size >= 2)
      Put16(b, 0, 0x5A4D);
    if (size >= 64)
      Put32(b, 0x3C, lfanew);
    // Parts that do not fit are left out, so a short file needs no special handling: with size 64
    // nothing is written at nt, while 64 + 247 still gets a signature and fails on length alone.
    if (pe && nt + 28 <= size) {
      Put32(b, nt, 0x00004550);
      Put32(b, nt + 8, stamp);
      Put16(b, nt + 24, optionalMagic);
    }
    return b;
  }
};

enum class Failure { ReadError, NoDosHeader, NoNtHeader };

std::size_t OpenDescriptors() {
#ifdef __linux__
  std::size_t n = 0;
  // The iterator's own descriptor is counted too, equally in each call, so two results can still
  // be compared.
  for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
#else
  return 0; // Windows refuses to delete a file that is still open, which the test checks too
#endif
}

TEST(PEHeaderDateTimeUTC, RefusesShortAndForeignFilesAndClosesThem) {
  struct Case {
    const char *what;
    HeaderFile file;
    Failure failure;
  };
  const auto with = [](auto change) {
    HeaderFile f;
    change(f);
    return f;
  };
  const Case cases[] = {
      {"empty", with([](HeaderFile &f) { f.size = 0; }), Failure::ReadError},
      {"63 bytes", with([](HeaderFile &f) { f.size = 63; }), Failure::ReadError},
      {"no MZ", with([](HeaderFile &f) { f.mz = false; }), Failure::NoDosHeader},
      {"DOS header only", with([](HeaderFile &f) { f.size = 64; }), Failure::ReadError},
      {"247 bytes after e_lfanew", with([](HeaderFile &f) { f.size = 64 + 247; }),
       Failure::ReadError},
      {"no PE signature", with([](HeaderFile &f) { f.pe = false; }), Failure::NoNtHeader},
      {"e_lfanew past the end", with([](HeaderFile &f) { f.lfanew = 10000; }), Failure::ReadError},
      {"e_lfanew pointing away from the signature", with([](HeaderFile &f) {
         // nt stays 64, and the file grows so that a full set of headers can be read at 128; the
         // zeros there then fail as a signature, not as a short read.
         f.lfanew = 128;
         f.size = 128 + 248;
       }),
       Failure::NoNtHeader},
  };

  const TempDir dir;
  const std::size_t descriptors = OpenDescriptors();
  for (const Case &c : cases) {
    const auto path = dir.Write("header.bin", c.file.Make());
    try {
      (void)xPEHeaderDateTimeUTC(path.u16string());
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const EReadError &e) {
      EXPECT_EQ(c.failure, Failure::ReadError) << c.what;
      EXPECT_STREQ(e.what(), "Stream read error") << c.what;
    } catch (const EParserError &e) {
      EXPECT_NE(c.failure, Failure::ReadError) << c.what;
      EXPECT_STREQ(e.what(), c.failure == Failure::NoDosHeader
                                 ? "Invalid PE file - DOS header not found."
                                 : "Invalid PE file - NT header not found.")
          << c.what;
    }
    EXPECT_EQ(OpenDescriptors(), descriptors) << c.what << ": file left open";
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(path, error)) << c.what << ": " << error.message();
  }
}

TEST(PEHeaderDateTimeUTC, MissingFileCannotBeOpened) {
  const TempDir dir;
  try {
    (void)xPEHeaderDateTimeUTC((dir.Path() / "missing.exe").u16string());
    ADD_FAILURE() << "no exception";
  } catch (const EFOpenError &e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"", 0), 0u) << e.what();
  }
}

TEST(PEHeaderDateTimeUTC, ConvertsTheStampOnAWholeMillisecondScale) {
  const TempDir dir;
  const auto read = [&](const HeaderFile &f) {
    return xPEHeaderDateTimeUTC(dir.Write("stamp.bin", f.Make()).u16string());
  };
  HeaderFile epoch;
  epoch.stamp = 0;
  // 25569 is 1970-01-01 counted in days from 1899-12-30, and one day of 86400 seconds adds exactly
  // 1.0.
  EXPECT_EQ(read(epoch), 25569.0);
  HeaderFile dayLater;
  dayLater.stamp = 86400;
  EXPECT_EQ(read(dayLater), 25570.0);

  struct Case {
    const char *what;
    HeaderFile file;
    // Eight values, of which the third, between month and day, is 0 in the table and not compared
    // below.
    platform::SystemTime utc;
  };
  const auto with = [](auto change) {
    HeaderFile f;
    change(f);
    return f;
  };
  const Case cases[] = {
      {"the last stamp",
       with([](HeaderFile &f) { f.stamp = 0xFFFFFFFF; }),
       {2106, 2, 0, 7, 6, 28, 15, 0}},
      {"a PE32+ header after a DOS stub",
       with([](HeaderFile &f) {
         f.lfanew = f.nt = 0x80;
         f.size = 0x80 + 264; // PE32+'s NT headers are 16 bytes longer
         f.optionalMagic = 0x20B;
         f.stamp = 1700000000;
       }),
       {2023, 11, 0, 14, 22, 13, 20, 0}},
      // A negative e_lfanew is refused by the seek, so reading goes on right after the DOS
      // header, where these files carry their signature.
      {"e_lfanew -4",
       with([](HeaderFile &f) {
         f.lfanew = 0xFFFFFFFC;
         // One day plus 1 hour, 1 minute and 1 second: 3600 + 60 + 1 = 3661.
         f.stamp = 86400 + 3661;
       }),
       {1970, 1, 0, 2, 1, 1, 1, 0}},
      {"e_lfanew -2^31",
       with([](HeaderFile &f) {
         f.lfanew = 0x80000000;
         f.stamp = 951782400; // 2000-02-29
       }),
       {2000, 2, 0, 29, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    const platform::SystemTime t = platform::DecodeDateTime(read(c.file));
    EXPECT_EQ(t.year, c.utc.year) << c.what;
    EXPECT_EQ(t.month, c.utc.month) << c.what;
    EXPECT_EQ(t.day, c.utc.day) << c.what;
    EXPECT_EQ(t.hour, c.utc.hour) << c.what;
    EXPECT_EQ(t.minute, c.utc.minute) << c.what;
    EXPECT_EQ(t.second, c.utc.second) << c.what;
    EXPECT_EQ(t.milliseconds, c.utc.milliseconds) << c.what;
  }
}

} // namespace
