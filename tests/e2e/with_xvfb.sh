#!/bin/sh
# Runs a command on a fresh Xvfb display of its own and ends that display on every way out.
# The command runs in the foreground: started in the background, sh would have it ignore
# SIGINT, which the tests send to the program. MSW_XVFB_ARGS: more arguments for the server,
# split at blanks: "-screen 0 1024x768x8" for another depth, "-screen 1 800x600x24" for a
# second screen.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
trap msw_xvfb_stop EXIT
msw_exit_on_signals
# shellcheck disable=SC2086 # split on purpose
msw_xvfb_start -noreset ${MSW_XVFB_ARGS:-} || exit 1
"$@"
