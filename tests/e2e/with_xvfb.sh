#!/bin/sh
# Runs a command on a fresh Xvfb display of its own and ends that display on every way out.
# The command runs in the foreground: started in the background, sh would have it ignore
# SIGINT, which the tests send to the program.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
trap msw_xvfb_stop EXIT
msw_exit_on_signals
msw_xvfb_start -noreset || exit 1
"$@"
