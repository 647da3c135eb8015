#pragma once
// The steps of xPEHeaderDateTime, open to tests.
#include "platform/date_time.h"
#include "platform/text.h"

// The PE header's TimeDateStamp as a UTC date-time.
TDateTime xPEHeaderDateTimeUTC(const Text &FileName);

// UTC to local time with the current time zone's rules; throws EOSError when the OS refuses.
TDateTime xGMTToLocalTime(TDateTime GMTTime);
