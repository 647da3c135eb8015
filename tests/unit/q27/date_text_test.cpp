/*
 * Checks the conversion between calendar fields and day counts, and the date texts made from those
 * counts. At builds a count through platform::EncodeDateTime, the text tests compare DTTo results
 * for such counts or for plain numbers, and the last test sends fields through encoding and
 * decoding. The separators are global state shared with other tests, so a test that changes them
 * has to put them back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/date_time.h"
#include "platform/errors.h"
#include "q27/date_text.h"

namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  platform::SystemTime t;
  t.year = static_cast<std::uint16_t>(y);
  t.month = static_cast<std::uint16_t>(mo);
  t.day = static_cast<std::uint16_t>(d);
  t.hour = static_cast<std::uint16_t>(h);
  t.minute = static_cast<std::uint16_t>(mi);
  t.second = static_cast<std::uint16_t>(s);
  t.milliseconds = static_cast<std::uint16_t>(ms);
  return platform::EncodeDateTime(t);
}

// One millisecond as a fraction of a day, the unit of a TDateTime.
constexpr double kMs = 1.0 / 86'400'000.0;

TEST(DateText, Texts) {
  EXPECT_EQ(DTToDn4Tn6(At(2021, 3, 7, 8, 5, 9)), u"07/03/2021 08:05:09");
  EXPECT_EQ(DTToDn4(At(2021, 3, 7), u"-"), u"07-03-2021");
  EXPECT_EQ(DTToDn4(At(2021, 3, 7), u""), u"07/03/2021");
  EXPECT_EQ(DTToDn4(At(2021, 3, 7), u" :: "), u"07 :: 03 :: 2021");
  EXPECT_EQ(DTToDn4Tn6(0.0), u"30/12/1899 00:00:00");
  // The year fills exactly four places: 999 gets a leading space, and 10000 below keeps only its
  // left four digits.
  EXPECT_EQ(DTToDn4(At(999, 1, 1), u""), u"01/01/ 999");
  EXPECT_EQ(DTToDn4(At(10000, 1, 1), u""), u"01/01/1000");
  EXPECT_EQ(DTToDn4Tn6(At(2000, 2, 29, 23, 59, 59)), u"29/02/2000 23:59:59");
  EXPECT_EQ(DTToDn4(At(1, 1, 1), u""), u"01/01/   1");
}

TEST(DateText, NegativeValuesKeepTheTimeInTheFraction) {
  // The whole part counts days and the fraction's size gives the time: -1.25 is one day before
  // 30/12/1899 plus a quarter day, so 06:00. Hence -0.5 is noon on day zero itself.
  EXPECT_EQ(DTToDn4Tn6(-1.25), u"29/12/1899 06:00:00");
  EXPECT_EQ(DTToDn4Tn6(-0.5), u"30/12/1899 12:00:00");
  EXPECT_EQ(At(1899, 12, 29, 6), -1.25);
  EXPECT_EQ(DTToDn4Tn6(At(1850, 6, 15, 18, 30, 1)), u"15/06/1850 18:30:01");
}

TEST(DateText, RoundsToTheMillisecondFirstThenCutsMilliseconds) {
  EXPECT_EQ(DTToTn6(At(2000, 1, 1, 12, 0, 0, 999)), u"12:00:00");
  const TDateTime midnight = At(2021, 3, 8);
  // 0.4 ms before midnight rounds up into the next day, while 0.9 ms before rounds to
  // 23:59:59.999, whose milliseconds are then dropped.
  EXPECT_EQ(DTToDn4Tn6(midnight - 0.4 * kMs), u"08/03/2021 00:00:00");
  EXPECT_EQ(DTToDn4Tn6(midnight - 0.9 * kMs), u"07/03/2021 23:59:59");
}

TEST(DateText, TheLibrarySeparatorsAreUsed) {
  const TDateTime t = At(2021, 3, 7, 8, 5, 9);
  Q27_DateSeparator = u".";
  Q27_TimeSeparator = u"h";
  const Text text = DTToDn4Tn6(t);
  // Restored before the check, so the text must already be taken.
  Q27_DateSeparator = u"/";
  Q27_TimeSeparator = u":";
  EXPECT_EQ(text, u"07.03.2021 08h05h09");
}

TEST(DateTime, DecodeRefusesValuesOutsideTheCalendar) {
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e9, 3e7})
    EXPECT_THROW(platform::DecodeDateTime(bad), EConvertError) << bad;
}

TEST(DateTime, EncodeDecodeRoundTrip) {
  // Includes the last millisecond before day zero, where the count is negative, and 29 February
  // 1600, a leap day in a century year.
  const int fields[][7] = {{1970, 1, 1, 0, 0, 0, 0},        {2106, 2, 7, 6, 28, 15, 0},
                           {1899, 12, 29, 23, 59, 59, 999}, {1600, 2, 29, 1, 2, 3, 4},
                           {9999, 12, 31, 23, 59, 59, 999}, {2024, 2, 29, 12, 0, 0, 500}};
  for (const auto &f : fields) {
    const platform::SystemTime t =
        platform::DecodeDateTime(At(f[0], f[1], f[2], f[3], f[4], f[5], f[6]));
    const int got[7] = {t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds};
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(got[i], f[i]) << f[0] << "-" << f[1] << "-" << f[2] << " field " << i;
  }
  EXPECT_EQ(platform::DecodeDateTime(platform::kUnixEpoch).dayOfWeek, 4); // a Thursday
}

} // namespace
