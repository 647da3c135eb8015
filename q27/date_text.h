#pragma once
// Dates and times as text with the library's own separators, independent of the user's locale.
#include "platform/date_time.h"
#include "platform/text.h"

extern Text Q27_DateSeparator; // "/"
extern Text Q27_TimeSeparator; // ":"

// Day, month and four-character year joined by sep (the library's separator when sep is empty).
Text DTToDn4(TDateTime n, const Text &sep);
// Hours, minutes and seconds; milliseconds are dropped.
Text DTToTn6(TDateTime n);
// The date, a blank, the time.
Text DTToDn4Tn6(TDateTime n);
