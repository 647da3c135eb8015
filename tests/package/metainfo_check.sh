#!/usr/bin/env bash
# The AppStream metainfo as the build makes it: valid for this release's appstreamcli (no errors,
# no warnings), its release the newest of the Debian changelog (read by dpkg's own parser), its
# launchable the desktop entry made beside it, and its screenshot a 16:9 PNG of at least 620
# pixels in the repository, where its address points.
#
#   metainfo_check.sh METAINFO CHANGELOG SOURCE_DIR FILES_URL
set -euo pipefail
metainfo=$1 changelog=$2 source_dir=$3 files_url=$4

fail() {
  echo "metainfo_check: $*"
  exit 1
}

appstreamcli validate --no-net "$metainfo" || fail "appstreamcli finds errors or warnings"

# Our own file, one element a line: sed reads it.
value() { sed -n "s|.*<$1${2:+ $2}>\(.*\)</$1>.*|\1|p" "$metainfo" | head -1; }
release=$(grep -o '<release [^>]*>' "$metainfo")
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
date=$(date -u -d "$(dpkg-parsechangelog -l "$changelog" -S Date)" +%Y-%m-%d)
[[ "$release" == *"version=\"${version%-*}\""* ]] || fail "release $release, changelog $version"
[[ "$release" == *"date=\"$date\""* ]] || fail "release $release, changelog dated $date"

launchable=$(value launchable 'type="desktop-id"')
[ -f "$(dirname "$metainfo")/$launchable" ] || fail "launchable $launchable is not made by the build"

image=$(value image)
[[ "$image" == "$files_url/"* ]] || fail "screenshot $image is not under $files_url"
picture="$source_dir/${image#"$files_url/"}"
[ -f "$picture" ] || fail "screenshot $picture is not in the repository"
read -r width height < <(file -b "$picture" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p')
[ -n "${width:-}" ] || fail "$picture is not a PNG"
[ "$width" -ge 620 ] && [ $((width * 9)) -eq $((height * 16)) ] ||
  fail "$picture is $width x $height, not 16:9 and at least 620 wide"
echo "metainfo_check: passed ($release, screenshot $width x $height)"
