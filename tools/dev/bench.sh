#!/usr/bin/env bash
# Builds the benchmarks optimised (build/bench) and runs them: all of them, or those named
# (for example: tools/dev/bench.sh syncBench textureBench). Extra Google Benchmark switches go after
# "--". Each benchmark prints its ratios, from the medians of five interleaved rounds, as RATIO lines.
set -euo pipefail
cd "$(dirname "$0")/../.."
names=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  names+=("$1")
  shift
done
[ "${1:-}" = "--" ] && shift
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEMOENGINE_BENCH=ON >/dev/null
if [ ${#names[@]} -eq 0 ]; then
  for source in bench/*Bench.cpp; do
    names+=("$(basename "$source" .cpp)")
  done
fi
cmake --build build/bench --target "${names[@]}"
for name in "${names[@]}"; do
  echo "== $name"
  (cd build/bench/bench && SDL_AUDIODRIVER=dummy ../../../tools/dev/with-display.sh "./$name" "$@")
done
