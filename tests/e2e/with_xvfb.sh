#!/bin/sh
# Runs a command on a fresh Xvfb display of its own; the command and the display are ended on
# every way out, a signal to this script included.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
child=
trap 'if [ -n "$child" ]; then kill "$child" 2>/dev/null; wait "$child"; fi; msw_xvfb_stop' EXIT
msw_exit_on_signals
msw_xvfb_start -noreset || exit 1
"$@" &
child=$!
wait "$child"
status=$?
child=
exit "$status"
