#!/usr/bin/env bash
# Builds the engine with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDEMOENGINE_SANITIZE=ON -DDEMOENGINE_TESTS=ON
cmake --build build/test
tools/with-display.sh ctest --test-dir build/test --parallel 2 --output-on-failure --timeout 300 "$@"
# A short run of every fuzz target (clang build in build/fuzz).
fuzz/run.sh all 2000
