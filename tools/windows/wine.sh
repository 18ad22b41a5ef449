#!/usr/bin/env bash
# Runs a Windows program (or any command that calls wine) in the engine's own Wine
# prefix, created once per machine under the cache directory. Needs a display: run it
# under tools/with-display.sh. Sound goes to SDL's dummy driver unless the caller
# chose another.
set -euo pipefail
export WINEPREFIX=${DEMOENGINE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/demoengine/wine64}
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
if [ ! -f "$WINEPREFIX/.complete" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  start=$(date +%s)
  wineboot -i >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.complete"
  echo "wine: prefix $WINEPREFIX created in $(( $(date +%s) - start )) s" >&2
fi
# NOTE: a window Wine leaves to the window manager waits up to 2 s on closing for the manager
# to withdraw it, and the test display has no manager: every closed window would cost 2 s.
# Windows of this prefix are Wine's own to map and unmap.
if [ ! -f "$WINEPREFIX/.unmanaged" ]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.unmanaged"
fi
status=0
"$@" || status=$?
wineserver -w
exit $status
