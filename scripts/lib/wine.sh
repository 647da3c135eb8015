# Sourced by the scripts and by each Windows build tree's wine-run: which Wine runs our
# Windows build on this machine, and a prefix made once before anything uses it.

# Sets MSW_WINDOWS_PRESET, MSW_WINE_LOADER, MSW_WINEARCH and MSW_WINESERVER. The 32-bit program
# runs under Wine's 32-bit loader only where the kernel runs 32-bit code; elsewhere the x86_64
# build of the same sources stands in. Probed, never assumed: machines differ.
# MSW_WINDOWS_ARCH=x64 takes the x86_64 path even where 32-bit code runs, so a machine that
# has both can try the one other machines are left with; x86 insists on the 32-bit one.
msw_wine_choose() {
  local arch=${MSW_WINDOWS_ARCH:-}
  case "$arch" in
  "" | x86 | x64) ;;
  *)
    echo "wine: MSW_WINDOWS_ARCH is x86 or x64, not '$arch'" >&2
    return 1
    ;;
  esac
  if [ "$arch" != x64 ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    MSW_WINDOWS_PRESET=windows MSW_WINE_LOADER=/usr/lib/wine/wine MSW_WINEARCH=win32
    MSW_WINESERVER=/usr/lib/wine/wineserver32
  elif [ "$arch" = x86 ]; then
    echo "wine: MSW_WINDOWS_ARCH=x86, but 32-bit Wine does not start on this machine" >&2
    return 1
  else
    MSW_WINDOWS_PRESET=windows-x64 MSW_WINE_LOADER=/usr/lib/wine/wine64 MSW_WINEARCH=win64
    MSW_WINESERVER=/usr/lib/wine/wineserver64
  fi
}

# msw_wine_prefix PREFIX LOADER ARCH: exports the environment of a private prefix (no Mono or
# Gecko prompts, no debug noise) and creates the prefix if it is new. Processes started at
# once (ctest -j) would otherwise race to create the same prefix and its server directory, and
# the losers fail; here the first one creates it under a lock and the others wait.
msw_wine_prefix() {
  export WINEPREFIX="$1" WINELOADER="$2" WINEARCH="$3"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/.msw-ready" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 8
    if [ ! -f "$WINEPREFIX/.msw-ready" ]; then
      "$WINELOADER" wineboot -i >/dev/null 2>&1 || exit 1
      # The server of the creating run must be gone before the prefix counts as made.
      wineserver -w
      touch "$WINEPREFIX/.msw-ready"
    fi
  ) 8>"$WINEPREFIX.lock" || {
    echo "wine: could not create the prefix $WINEPREFIX" >&2
    return 1
  }
}
