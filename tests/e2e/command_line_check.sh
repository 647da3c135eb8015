#!/usr/bin/env bash
# The native program's command line on a system without a display: --help and --version answer
# and exit 0, anything else is refused with one line and status 2, and none of them opens a
# window (with no display to open, a start would end in "no display" instead).
#   command_line_check.sh PROGRAM VERSION
set -uo pipefail
exe=$1 version=$2
failures=0
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

expect() { # expect WHAT STATUS STDOUT-PATTERN STDERR-TEXT ARGS... (pattern "": stdout empty)
  local what=$1 status=$2 stdout=$3 stderr=$4
  shift 4
  env -u DISPLAY -u WAYLAND_DISPLAY "$exe" "$@" >"$out" 2>"$err"
  local got=$?
  local shown=yes
  if [ -z "$stdout" ]; then [ -s "$out" ] && shown=; else grep -qE "$stdout" "$out" || shown=; fi
  if [ "$got" -ne "$status" ] || [ -z "$shown" ] || [ "$(cat "$err")" != "$stderr" ]; then
    echo "FAIL: $what: status $got (wanted $status)"
    echo "  stdout: $(head -c 300 "$out")"
    echo "  stderr: $(cat "$err")"
    failures=$((failures + 1))
  fi
}

expect "--help" 0 '^Usage: mSwatchet ' "" --help
expect "-h" 0 '^  -V, --version ' "" -h
expect "--version" 0 "^mSwatchet $version\$" "" --version
expect "-V" 0 "^mSwatchet $version\$" "" -V
expect "an unknown option" 2 "" "mSwatchet: unknown option '--foo'; try 'mSwatchet --help'" --foo
expect "an argument" 2 "" "mSwatchet: unexpected argument 'x.png'; try 'mSwatchet --help'" x.png
# A help that cannot be written is a failure, as for any tool writing to a full disk.
if [ -w /dev/full ]; then
  env -u DISPLAY "$exe" --help >/dev/full 2>/dev/null
  [ $? -eq 1 ] || { echo "FAIL: --help into /dev/full did not fail"; failures=$((failures + 1)); }
fi
# Without options the program wants its display, so the lines above opened none.
expect "no options, no display" 1 "" "mSwatchet: no display (DISPLAY is not set)"

[ "$failures" -eq 0 ] && echo "command line: all cases passed"
[ "$failures" -eq 0 ]
