#!/usr/bin/env bash
# Runs a Windows program under wine64: the emulator of the windows preset
# (CMAKE_CROSSCOMPILING_EMULATOR). The Wine prefix is ZRDOX_WINE_PREFIX
# (build/windows/wineprefix by default), made with `wineboot -i` when it does
# not exist yet; the wine server is started persistent and detached from our
# standard streams first, so that Wine's background processes never hold the
# pipes of whoever runs us (CTest waits for those to close). No display is
# needed.
#   scripts/wine_run.sh PROGRAM.exe ARGS...
#   scripts/wine_run.sh --boot      only make the prefix and start the server
#   scripts/wine_run.sh --stop      stop the prefix's server and its processes
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${ZRDOX_WINE_PREFIX:-$root/build/windows/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || true)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
if [ -z "$wine" ] || [ -z "$wineserver" ]; then
  echo "wine_run: wine64 not found (scripts/setup.sh --tests --windows installs it)" >&2
  exit 127
fi

if [ "${1:-}" = "--stop" ]; then
  [ -d "$WINEPREFIX" ] && "$wineserver" -k >/dev/null 2>&1
  exit 0
fi

# True when the desktop process of this prefix is running.
desktop_running() {
  local pid state
  for pid in $(pgrep -f 'explorer\.exe /desktop'); do
    state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
    if [ -n "$state" ] && [ "$state" != Z ] &&
      tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      return 0
    fi
  done
  return 1
}

# One process makes the prefix; the others wait for it. What starts here
# stays running, so none of it keeps the lock's descriptor or our streams.
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  # The server needs the prefix's folder to run in.
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p </dev/null >/dev/null 2>&1 9>&-
  if [ ! -f "$WINEPREFIX/.zrdox-booted" ]; then
    "$wine" wineboot -i </dev/null >/dev/null 2>&1 9>&-
    touch "$WINEPREFIX/.zrdox-booted"
  fi
  # The desktop process too, whenever it is not running (the one that boot
  # starts ends soon after): started by a program that needs it, it would
  # keep that program's pipes open until the desktop closes, some 20 seconds
  # after the program has ended.
  if ! desktop_running; then
    setsid "$wine" explorer.exe /desktop </dev/null >/dev/null 2>&1 9>&- &
  fi
) 9>"$WINEPREFIX.lock"

[ "${1:-}" = "--boot" ] && exit 0
exec "$wine" "$@"
