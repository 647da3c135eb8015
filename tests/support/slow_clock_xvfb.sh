#!/bin/sh
# Xvfb whose own clock runs at MSW_XVFB_CLOCK's pace, in libfaketime's FAKETIME form ("+0 x0.1":
# a tenth of real time), for what a slow server clock does to the waits on it. Exec'd, so that
# the pid the caller started is the server's.
set -eu
for library in /usr/lib/*/faketime/libfaketime.so.1; do
  [ -e "$library" ] || { echo "slow_clock_xvfb: libfaketime is not installed" >&2; exit 1; }
  FAKETIME=$MSW_XVFB_CLOCK LD_PRELOAD=$library exec Xvfb "$@"
done
