#!/usr/bin/env bash
# Runs on a brand-new system, as root: installs the Debian package given as $1 as a user would,
# starts mSwatchet on an Xvfb display and looks for its window, and asks AppStream's tools, as a
# software centre would, about its metainfo. Exit 0 when the window is there with its size, the
# installed files are in place, the metainfo validates without errors or warnings and the
# catalogue knows the program.
set -euo pipefail
deb="$1"
export DEBIAN_FRONTEND=noninteractive

apt-get update -qq
apt-get install -y -qq "$deb" >/dev/null
# Only for this check: a display, tools to look at it, and AppStream's catalogue tool.
apt-get install -y -qq --no-install-recommends xvfb x11-utils appstream >/dev/null
metainfo=/usr/share/metainfo/org.example.mswatchet.metainfo.xml

for f in /usr/bin/mSwatchet /usr/share/applications/mswatchet.desktop \
  /usr/share/icons/hicolor/48x48/apps/mswatchet.png /usr/share/doc/mswatchet/copyright \
  /usr/share/man/man1/mSwatchet.1.gz /usr/share/man/man1/mswatchet.1.gz "$metainfo"; do
  [ -e "$f" ] || { echo "installed_deb_check: $f is missing"; exit 1; }
done
# The package's name is a command too; both answer without a display.
for command in mSwatchet mswatchet; do
  version=$(env -u DISPLAY "$command" --version) || { echo "installed_deb_check: $command --version failed"; exit 1; }
  [ "$version" = "mSwatchet 1.0.0.0" ] || { echo "installed_deb_check: $command --version says '$version'"; exit 1; }
done

# Errors and warnings fail validation; notices are shown, for the record.
echo "installed_deb_check: $(appstreamcli --version)"
appstreamcli validate --no-net "$metainfo" || { echo "installed_deb_check: the metainfo does not validate"; exit 1; }
appstreamcli refresh-cache --force >/dev/null
id=$(basename "$metainfo" .metainfo.xml)
found=$(appstreamcli get "$id") || { echo "installed_deb_check: appstreamcli get $id finds nothing"; exit 1; }
echo "$found"
grep -q "^Identifier: $id " <<<"$found" && grep -q "^Name: mSwatchet$" <<<"$found" ||
  { echo "installed_deb_check: the catalogue's entry is not the program's"; exit 1; }

# The display's helpers: beside this script on the new system, in scripts/lib in a checkout.
here="$(dirname "$0")"
if [ -f "$here/xvfb.sh" ]; then . "$here/xvfb.sh"; else . "$here/../../scripts/lib/xvfb.sh"; fi
program=
cleanup() {
  # The program first: it ends on SIGTERM as on closing its window, while the display is there.
  if [ -n "$program" ]; then
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  msw_xvfb_stop
}
trap cleanup EXIT
msw_exit_on_signals
msw_xvfb_start

mSwatchet &
program=$!

for _ in $(seq 1 100); do
  line=$(xwininfo -root -tree 2>/dev/null | grep '"mSwatchet v1.04"' || true)
  [ -n "$line" ] && break
  sleep 0.1
done
if [ -z "$line" ]; then
  echo "installed_deb_check: no mSwatchet window appeared"
  exit 1
fi
echo "installed_deb_check: window found: $line"
case "$line" in
*" 184x122+"*) ;;
*)
  echo "installed_deb_check: the window is not 184 x 122"
  exit 1
  ;;
esac
kill -0 "$program" || { echo "installed_deb_check: mSwatchet ended"; exit 1; }
echo "installed_deb_check: passed"
