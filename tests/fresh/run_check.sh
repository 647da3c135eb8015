#!/usr/bin/env bash
# The README's run command on a brand-new system, as a newcomer meets it:
#
#   ../shared/tools/fresh-check tests/fresh/run_check.sh
#
# Starts a display (the only thing a newcomer brings), then scripts/run, which must install,
# build and show the window, sampled once; then, as after an edit or a pull, changes a text of
# the window in the sources and runs scripts/run again, which must show the changed text.
# Prints how long each start took.
set -uo pipefail
cd "$(dirname "$0")/../.."

if [ "${1:-}" != --on-display ]; then
  export DEBIAN_FRONTEND=noninteractive
  { apt-get -qq update && apt-get install -y -qq --no-install-recommends xvfb x11-utils; } >/dev/null ||
    { echo "run check: could not install a display"; exit 1; }
  exec tests/e2e/with_xvfb.sh "$0" --on-display
fi

log=$(mktemp)
run=
cleanup() {
  [ -z "$run" ] || { kill "$run" 2>/dev/null; wait "$run" 2>/dev/null; }
  run=
}
trap cleanup EXIT

# start_and_wait_for PATTERN: scripts/run, until the window's tree shows PATTERN.
start_and_wait_for() {
  local start=$SECONDS tree
  scripts/run >"$log" 2>&1 &
  run=$!
  while [ $((SECONDS - start)) -lt 1200 ] && kill -0 "$run" 2>/dev/null; do
    tree=$(xwininfo -root -tree 2>/dev/null)
    if grep -q '"mSwatchet v1.04"' <<<"$tree" && grep -q "$1" <<<"$tree"; then
      echo "run check: the window showed $1 $((SECONDS - start)) s after scripts/run started"
      grep -E '^(mSwatchet|setup): ' "$log" | cut -c1-150 | sed 's/^/run check:   said: /'
      return 0
    fi
    sleep 1
  done
  tail -n 30 "$log"
  echo "run check: no window showing $1 after $((SECONDS - start)) s"
  return 1
}

# The coordinate label's text starts with "x=" once the first tick has run.
start_and_wait_for '"x=[0-9-]*, y=[0-9-]*"' || exit 1
cleanup
sed -i 's/u"(Space to lock values)"/u"(Space to lock values, changed)"/' window/fswatchet.cpp
grep -q 'values, changed' window/fswatchet.cpp || { echo "run check: the lock text moved; update this check"; exit 1; }
start_and_wait_for '"(Space to lock values, changed)"' || exit 1
