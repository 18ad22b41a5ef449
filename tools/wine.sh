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
status=0
"$@" || status=$?
wineserver -w
exit $status
