// Shows the end-to-end suite's test pattern on $DISPLAY until it is killed, for scripts that
// take screenshots of the program sampling known pixels. Prints "ready" once it is up.
#include <unistd.h>

#include <cstdio>

#include "tests/support/test_pattern.h"

int main() {
  XSession x;
  x.ShowPattern(Pattern(x.Width(), x.Height()));
  std::puts("ready");
  std::fflush(stdout);
  for (;;)
    pause();
}
