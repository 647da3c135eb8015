#!/usr/bin/env bash
# The README's run command on a brand-new system, as a newcomer meets it:
#
#   ../shared/tools/fresh-check tests/fresh/run_check.sh
#
# Starts a display (the only thing a newcomer brings), then scripts/run, which must install,
# build and show the window; it passes when the window has sampled the screen once. Prints how
# long the first start took.
set -uo pipefail
cd "$(dirname "$0")/../.."

if [ "${1:-}" != --on-display ]; then
  export DEBIAN_FRONTEND=noninteractive
  { apt-get -qq update && apt-get install -y -qq --no-install-recommends xvfb x11-utils; } >/dev/null ||
    { echo "run check: could not install a display"; exit 1; }
  exec tests/e2e/with_xvfb.sh "$0" --on-display
fi

log=$(mktemp)
start=$SECONDS
scripts/run >"$log" 2>&1 &
run=$!
cleanup() {
  kill "$run" 2>/dev/null
  wait "$run" 2>/dev/null
}
trap cleanup EXIT

# The coordinate label's text starts with "x=" once the first tick has run.
result=1
while [ $((SECONDS - start)) -lt 1200 ] && kill -0 "$run" 2>/dev/null; do
  tree=$(xwininfo -root -tree 2>/dev/null)
  if grep -q '"mSwatchet v1.04"' <<<"$tree" && grep -q '"x=[0-9-]*, y=[0-9-]*"' <<<"$tree"; then
    result=0
    break
  fi
  sleep 1
done

if [ "$result" -eq 0 ]; then
  echo "run check: the window showed and sampled $((SECONDS - start)) s after scripts/run started"
else
  tail -n 30 "$log"
  echo "run check: no sampling window after $((SECONDS - start)) s"
fi
exit "$result"
