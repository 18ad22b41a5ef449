#!/usr/bin/env bash
# Makes demoengine-win64.zip in the top directory: the Windows executable, the bundled
# demo's data/ and a README.txt. The program is linked statically, so it needs only
# DLLs that come with Windows; the script checks that.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build-windows.sh demoengine
stage=build/windows/package/demoengine
rm -rf build/windows/package demoengine-win64.zip
mkdir -p "$stage"
cp build/windows/demoengine.exe "$stage/"
x86_64-w64-mingw32-strip "$stage/demoengine.exe"
cp -rL data "$stage/data"

# Every DLL the program loads must be part of Windows itself.
system_dlls='^(kernel32|user32|gdi32|advapi32|msvcrt|opengl32|glu32|ws2_32|winmm|ole32|imm32|version|shell32|dsound|ddraw)\.dll$'
others=$(x86_64-w64-mingw32-objdump -p "$stage/demoengine.exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' |
         grep -Ev "$system_dlls" || true)
if [ -n "$others" ]; then
  echo "package-windows: the program needs DLLs that Windows lacks: $others" >&2
  exit 1
fi

sed 's/$/\r/' >"$stage/README.txt" <<'EOF2'
Quiet Harbor - a real-time demo
===============================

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
(cd build/windows/package && zip -qr -9 ../../../demoengine-win64.zip demoengine)
echo "package-windows: demoengine-win64.zip ($(du -h demoengine-win64.zip | cut -f1))"
