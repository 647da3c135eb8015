#pragma once
// How often a process went to sleep: the voluntary context switches the kernel counts for each
// of its threads (/proc/PID/task/*/status). A program blocked in poll() with nothing to do adds
// none; one that wakes by a clock adds one a wake-up.
#include <sys/types.h>

namespace test_support {

struct WakeUps {
  long main = 0; // the thread whose id is the process's
  long all = 0;  // every thread's
};

// Zero for a process that is gone.
WakeUps CountWakeUps(pid_t pid);

} // namespace test_support
