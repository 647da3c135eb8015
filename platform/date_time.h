#pragma once
// Date-time values: days since 1899-12-30 00:00, the time of day as the fraction.
// Values below 0 count whole days toward zero and keep the time of day in the absolute
// value of the fraction (-1.25 is 1899-12-29 06:00).
#include <cstdint>

#include "platform/os.h"

using TDateTime = double;

namespace platform {

inline constexpr std::int64_t kMSecsPerDay = 86'400'000;
inline constexpr TDateTime kUnixEpoch = 25569.0; // 1970-01-01 00:00

// The value split into calendar fields after rounding to whole milliseconds, ties to even.
// Throws EConvertError for values that are not finite or lie beyond any calendar use.
SystemTime DecodeDateTime(TDateTime value);

// The inverse of DecodeDateTime for the fields it produces (day of week ignored).
TDateTime EncodeDateTime(const SystemTime &fields);

// Whole days and milliseconds into the day, as a date-time value.
TDateTime DateTimeFromTimeStamp(std::int64_t days, std::int64_t msecOfDay);

} // namespace platform
