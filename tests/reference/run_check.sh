#!/usr/bin/env bash
# The colour reference test: installs the pinned libraries (once per build tree), then pipes
# colour_rows (run through the emulator on a Windows build) into check_colours.mjs.
#
#   run_check.sh PACKAGES_DIR ROWS_COMMAND...
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
shift
"$here/../../scripts/reference-packages" "$dir" || exit $?
# ES modules resolve packages from the script's own folder, so it runs beside node_modules.
cp "$here/check_colours.mjs" "$dir/" || exit 1
"$@" >"$dir/rows.tsv" || { echo "colour_rows failed"; exit 1; }
node "$dir/check_colours.mjs" <"$dir/rows.tsv"
