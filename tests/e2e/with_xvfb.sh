#!/bin/sh
# Runs a command on a fresh Xvfb display of its own and ends that display afterwards.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
trap msw_xvfb_stop EXIT
msw_exit_on_signals
msw_xvfb_start -noreset || exit 1
"$@"
