#!/usr/bin/env bash
# Cross-builds the Windows executable and its test programs into build/windows, with the
# libraries that tools/windows/windows-deps.sh builds (once per machine) from Debian's sources.
#   tools/windows/build-windows.sh [TARGET...]    (default: every target; e.g. demoengine)
set -euo pipefail
cd "$(dirname "$0")/../.."
prefix=$(tools/windows/windows-deps.sh | tail -1)
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DDEMOENGINE_WIN_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DDEMOENGINE_TESTS=ON
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build build/windows -j2 "${targets[@]}"
