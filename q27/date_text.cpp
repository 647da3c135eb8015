/*
 * Turns a TDateTime into fixed-width text by decoding it into calendar fields, padding each and
 * joining them with the separators; 45292.5 becomes "01/01/2024 12:00:00".
 */
#include "q27/date_text.h"

#include "q27/number_text.h"

Text Q27_DateSeparator = u"/";
Text Q27_TimeSeparator = u":";

namespace {

// 7 becomes "07". The narrowing cast loses nothing for days, months, hours, minutes or seconds,
// which all fit in a byte.
Text TwoDigits(std::uint16_t value) {
  return FixCStrR(StrdB(static_cast<std::uint8_t>(value)), 2, u'0');
}

} // namespace

Text DTToDn4(TDateTime n, const Text &sep) {
  const Text &s = sep.empty() ? Q27_DateSeparator : sep;
  const platform::SystemTime t = platform::DecodeDateTime(n);
  // The year is padded with blanks, not zeros: 987 would give " 987".
  return TwoDigits(t.day) + s + TwoDigits(t.month) + s + FixStrR(StrdW(t.year), 4);
}

Text DTToTn6(TDateTime n) {
  const platform::SystemTime t = platform::DecodeDateTime(n);
  return TwoDigits(t.hour) + Q27_TimeSeparator + TwoDigits(t.minute) + Q27_TimeSeparator +
         TwoDigits(t.second);
}

Text DTToDn4Tn6(TDateTime n) {
  return DTToDn4(n, Text()) + u" " + DTToTn6(n);
}
