# Sourced by the scripts and tests that need an X display of their own (POSIX sh; bash too).
#
#   trap 'msw_xvfb_stop' EXIT   # or a cleanup of the caller's that calls it: set BEFORE starting
#   msw_exit_on_signals         # INT, TERM and HUP run the EXIT trap in every shell
#   msw_xvfb_start [Xvfb arguments...] || exit 1
#
# msw_xvfb_start lets Xvfb pick a free display number (-displayfd), checks that one came, and
# exports DISPLAY; MSW_XVFB_PID is the server's pid, by which msw_xvfb_stop ends it and waits
# for it. Both are safe to call when nothing was started. msw_x_server_start SERVER [args...]
# does the same for any X server that takes -displayfd (Xorg with a configuration of its own).
# MSW_XVFB_SERVER: a command that msw_xvfb_start runs instead of Xvfb, which takes Xvfb's
# arguments and execs it (tests/support/slow_clock_xvfb.sh).

MSW_XVFB_PID=

msw_xvfb_start() {
  msw_x_server_start "${MSW_XVFB_SERVER:-Xvfb}" -screen 0 1024x768x24 -nolisten tcp "$@"
}

msw_x_server_start() {
  msw_x_server=$1
  shift
  msw_xvfb_fifo=$(mktemp -u) && mkfifo "$msw_xvfb_fifo" || {
    echo "xvfb: cannot make a pipe for the display number" >&2
    return 1
  }
  "$msw_x_server" -displayfd 9 "$@" 9>"$msw_xvfb_fifo" >/dev/null 2>&1 &
  MSW_XVFB_PID=$!
  # The writing end closes when the server ends: an empty read means it never got a display.
  read -r msw_xvfb_display <"$msw_xvfb_fifo" || msw_xvfb_display=
  rm -f "$msw_xvfb_fifo"
  case "$msw_xvfb_display" in
  '' | *[!0-9]*)
    echo "xvfb: $msw_x_server did not start" >&2
    msw_xvfb_stop
    return 1
    ;;
  esac
  DISPLAY=":$msw_xvfb_display"
  export DISPLAY
}

msw_xvfb_stop() {
  [ -n "$MSW_XVFB_PID" ] || return 0
  kill "$MSW_XVFB_PID" 2>/dev/null || true
  wait "$MSW_XVFB_PID" 2>/dev/null || true
  MSW_XVFB_PID=
}

# dash and others run no EXIT trap when a signal ends the shell: make the signals exits.
msw_exit_on_signals() {
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}
