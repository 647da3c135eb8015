/*
 * Converts between day-count date-time values and calendar fields, going through a day number that
 * counts from 1970-01-01. DecodeDateTime rounds the value to milliseconds, splits off the time of
 * day and lets CivilFromDays find the date. EncodeDateTime goes the other way through
 * DaysFromCivil, then DateTimeFromTimeStamp joins day and time. Both directions must treat
 * negative values alike: the day part carries the sign and the time of day counts forward.
 */
#include "platform/date_time.h"

#include <cmath>
#include <cstdlib>

#include "platform/errors.h"

namespace platform {
namespace {

// Civil-from-days over the proleptic Gregorian calendar (era arithmetic, exact for all int64
// day counts used here). Day 0 is 1970-01-01.
struct Ymd {
  std::int64_t year;
  unsigned month, day;
};

// Moves day 0 to 0000-03-01, so that a leap day ends its year, then peels off 400-year eras of
// 146097 days. For z = 0: era 4, yoe 369, doy 306, mp 10, which gives 1 January, and 369 + 1600 +
// 1 = 1970.
Ymd CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February belong to the year that began the March before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Comes to -25569. The two bounds below are computed from it, so it must stay defined before them.
const std::int64_t kDaysTo1899_12_30 = DaysFromCivil(1899, 12, 30);

// The calendar fields hold years 1 to 65535.
const double kFirstDay = static_cast<double>(DaysFromCivil(1, 1, 1) - kDaysTo1899_12_30);
const double kEndDay = static_cast<double>(DaysFromCivil(65536, 1, 1) - kDaysTo1899_12_30);

} // namespace

SystemTime DecodeDateTime(TDateTime value) {
  // A negative value keeps its time of day in the fraction, so day -n holds -n - 0.999...
  if (!(value > kFirstDay - 1.0 && value < kEndDay))
    throw EConvertError("Invalid date-time value");
  // For -2.5 this is -216,000,000: days becomes -2 and the remainder -43,200,000, whose absolute
  // value is 12:00 on 1899-12-28.
  const auto msecs = static_cast<std::int64_t>(std::nearbyint(value * kMSecsPerDay));
  const std::int64_t days = msecs / kMSecsPerDay; // toward zero
  const std::int64_t msecOfDay = std::llabs(msecs % kMSecsPerDay);

  const Ymd ymd = CivilFromDays(days + kDaysTo1899_12_30);
  SystemTime t;
  t.year = static_cast<std::uint16_t>(ymd.year);
  t.month = static_cast<std::uint16_t>(ymd.month);
  t.day = static_cast<std::uint16_t>(ymd.day);
  // 1970-01-01 was a Thursday (4, counting from Sunday 0).
  const std::int64_t unixDays = days + kDaysTo1899_12_30;
  // The remainder lies in -6..6, so adding 7 keeps the sum positive. Day -25569 leaves -5, and (-5
  // + 11) % 7 = 6, a Saturday.
  t.dayOfWeek = static_cast<std::uint16_t>(((unixDays % 7) + 7 + 4) % 7);
  t.hour = static_cast<std::uint16_t>(msecOfDay / 3'600'000);
  t.minute = static_cast<std::uint16_t>(msecOfDay / 60'000 % 60);
  t.second = static_cast<std::uint16_t>(msecOfDay / 1000 % 60);
  t.milliseconds = static_cast<std::uint16_t>(msecOfDay % 1000);
  return t;
}

TDateTime DateTimeFromTimeStamp(std::int64_t days, std::int64_t msecOfDay) {
  const double fraction = static_cast<double>(msecOfDay) / static_cast<double>(kMSecsPerDay);
  const auto whole = static_cast<double>(days);
  // Below zero the fraction is subtracted: day -1 at 06:00 is -1.25, where adding would give
  // -0.75, a time on day 0.
  return days < 0 ? whole - fraction : whole + fraction;
}

TDateTime EncodeDateTime(const SystemTime &f) {
  const std::int64_t days = DaysFromCivil(f.year, f.month, f.day) - kDaysTo1899_12_30;
  const std::int64_t msecOfDay =
      ((static_cast<std::int64_t>(f.hour) * 60 + f.minute) * 60 + f.second) * 1000 + f.milliseconds;
  return DateTimeFromTimeStamp(days, msecOfDay);
}

} // namespace platform
