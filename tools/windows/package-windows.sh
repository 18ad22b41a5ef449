#!/usr/bin/env bash
# Makes a zip of a demo for Windows: the Windows executable, the demo's data/ and a README.txt.
#   tools/windows/package-windows.sh [--data DIR] [--name NAME] [--output FILE.zip]
# Without --data the bundled demo ("Tidelight") goes to demoengine-win64.zip in the top
# directory. DIR is an author's demo folder: the one that holds js/engine.js (what --data takes)
# or the one that holds it in data/; NAME (default: the folder's name) titles its README.txt.
# The program is linked statically, so it needs only DLLs that come with Windows; the script
# checks that.
set -euo pipefail
usage() { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; }
top="$(cd "$(dirname "$0")/../.." && pwd)"
data="" name="" output=""
while [ $# -gt 0 ]; do
  case "$1" in
    --data|--name|--output)
      [ $# -ge 2 ] || { echo "package-windows: $1 needs a value" >&2; usage >&2; exit 2; }
      case "$1" in --data) data="$2" ;; --name) name="$2" ;; --output) output="$2" ;; esac
      shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "package-windows: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
# Paths given relative to the working directory are taken from there.
if [ -n "$data" ]; then
  data="$(realpath -- "$data")"
  [ -f "$data/js/engine.js" ] || { [ -f "$data/data/js/engine.js" ] && data="$data/data"; }
  if [ ! -f "$data/js/engine.js" ]; then
    echo "package-windows: '$data' holds no demo (no js/engine.js in it or in its data/)" >&2
    exit 1
  fi
  if [ -z "$name" ]; then
    name="$(basename "$data")"
    [ "$name" = "data" ] && name="$(basename "$(dirname "$data")")"
  fi
else
  data="$top/data"
  name="${name:-Tidelight}"
fi
output="$(realpath -m -- "${output:-$top/demoengine-win64.zip}")"
cd "$top"
tools/windows/build-windows.sh demoengine
stage=build/windows/package/demoengine
rm -rf build/windows/package
mkdir -p "$stage"
cp build/windows/demoengine.exe "$stage/"
x86_64-w64-mingw32-strip "$stage/demoengine.exe"
cp -rL -- "$data" "$stage/data"

# Every DLL the program loads must be part of Windows itself.
system_dlls='^(kernel32|user32|gdi32|advapi32|msvcrt|opengl32|glu32|ws2_32|winmm|ole32|imm32|version|shell32|dsound|ddraw)\.dll$'
others=$(x86_64-w64-mingw32-objdump -p "$stage/demoengine.exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' |
         grep -Ev "$system_dlls" || true)
if [ -n "$others" ]; then
  echo "package-windows: the program needs DLLs that Windows lacks: $others" >&2
  exit 1
fi

{
  printf '%s - a real-time demo\n' "$name"
  printf '%s\n' "$(printf '%s - a real-time demo' "$name" | sed 's/./=/g')"
  cat <<'EOF2'

Double-click demoengine.exe. A small menu asks for the resolution, full screen
and music; choose "Demo" to play. Escape or closing the window quits.

The demo reads its scripts, shaders, images, models and music from the data
folder beside the program: keep the two together.

What the program logs goes to stdout.txt beside it.

From a command prompt, switches change how it starts, for example:
  demoengine.exe --noMenu --resolution 1920x1080 --fullscreen 1
  demoengine.exe --muteSound
  demoengine.exe --capture frames --captureEnd 0:10   (writes the frames as PNG files)

Needs Windows 10 or 11 (64-bit) and an OpenGL driver.
EOF2
} | sed 's/$/\r/' >"$stage/README.txt"
mkdir -p "$(dirname "$output")"
rm -f -- "$output.tmp"
(cd build/windows/package && zip -qr -9 "$output.tmp" demoengine)
mv -f -- "$output.tmp" "$output"
echo "package-windows: $output ($(du -h -- "$output" | cut -f1)): $name"
