#pragma once
// What an executable file says about itself: its version resource and its link time.
#include "platform/date_time.h"
#include "platform/text.h"

// "major.minor.release", then with build either ".build" (numbuild) or " (build n)".
// "?.?.?.?" when the file (the running program for a blank name) carries no readable
// version; never throws for a missing or unversioned file.
Text xGetProjectVersion(const Text &exename, bool build, bool numbuild);

// The PE header's link time, in local time. Throws EFOpenError, EReadError or EParserError
// for files that cannot be opened, are too short or are no PE files.
TDateTime xPEHeaderDateTime(const Text &FileName);
