#!/usr/bin/env bash
# Runs a command on an X server of its own with two monitors, and ends that server afterwards.
#
#   with_two_monitors.sh LAYOUT COMMAND...
#
# Xvfb has one output, and Wine reads outputs, not RandR monitors: Xorg with the dummy driver
# has several. Both monitors are 1024 x 768; the primary is DUMMY0, the secondary DUMMY1.
# Xorg shares the current VT and never switches it, so it leaves a console or desktop alone.
set -u

# layout: framebuffer, primary's place, secondary's place
declare -A layouts=(
  [left]="2048x768 1024x0 0x0"  # the secondary left of the primary
  [above]="1024x1536 0x768 0x0" # the secondary above the primary
)

layout=${1:-}
if [ -z "$layout" ] || [ -z "${layouts[$layout]:-}" ]; then
  echo "usage: with_two_monitors.sh {${!layouts[*]}} COMMAND..." >&2
  exit 2
fi
shift
read -r fb primary secondary <<<"${layouts[$layout]}"

work=$(mktemp -d)
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
finish() {
  msw_xvfb_stop
  rm -rf "$work"
}
trap finish EXIT
msw_exit_on_signals
fail() {
  echo "with_two_monitors: $*" >&2
  [ -f "$work/Xorg.log" ] && grep -F '(EE)' "$work/Xorg.log" >&2
  exit 1
}

# A private configuration folder too, so that no xorg.conf.d of this machine adds to it; and no
# input hot-plugging: the tests use XTest, and the machine's own devices stay its own.
mkdir "$work/xorg.conf.d"
cat >"$work/xorg.conf.d/10-no-input-hotplug.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
EndSection
EOF
cat >"$work/xorg.conf" <<'EOF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2048 1536
  EndSubSection
EndSection
EOF

msw_x_server_start Xorg -config "$work/xorg.conf" -configdir "$work/xorg.conf.d" \
  -logfile "$work/Xorg.log" -noreset -nolisten tcp -sharevts -novtswitch ||
  fail "Xorg did not start (is xserver-xorg-video-dummy installed?)"

if ! { xrandr --fb "$fb" && xrandr --addmode DUMMY1 1024x768 &&
  xrandr --output DUMMY0 --mode 1024x768 --pos "$primary" --primary \
    --output DUMMY1 --mode 1024x768 --pos "$secondary"; }; then
  fail "xrandr could not set the $layout layout"
fi
# A full query: a client that starts right after the change sees one monitor without it.
monitors=$(xrandr --listmonitors) || fail "xrandr --listmonitors failed"
want_primary="+\\*DUMMY0 1024/[0-9]*x768/[0-9]*+${primary/x/+} "
want_secondary="+DUMMY1 1024/[0-9]*x768/[0-9]*+${secondary/x/+} "
if ! grep -q -- "$want_primary" <<<"$monitors" || ! grep -q -- "$want_secondary" <<<"$monitors"; then
  fail "the server shows other monitors than the $layout layout's:"$'\n'"$monitors"
fi

"$@"
