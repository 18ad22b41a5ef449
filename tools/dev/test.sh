#!/usr/bin/env bash
# Builds the engine with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# then runs the threaded tests again under ThreadSanitizer, then cross-builds the Windows
# executable and runs its tests under Wine (tools/windows/test-windows.sh), then builds the web page and
# checks it in headless Chromium against this Linux build (tools/web/test-web.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/dev/setup.sh
tools/web/setup-web.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDEMOENGINE_SANITIZE=ON -DDEMOENGINE_TESTS=ON
cmake --build build/test
tools/dev/with-display.sh ctest --test-dir build/test --parallel 2 --output-on-failure --timeout 300 "$@"
# The guide's pictures, taken again with this build.
BUILD=build/test tools/generate/screenshot-trackeditor.sh
# The benchmarks build optimised in their own build, so that they cannot rot (tools/dev/bench.sh runs them).
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEMOENGINE_BENCH=ON >/dev/null
cmake --build build/bench
# A short run of every fuzz target (clang build in build/fuzz).
fuzz/run.sh all 2000
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMOENGINE_TSAN=ON -DDEMOENGINE_TESTS=ON
cmake --build build/tsan --target thread_tests
(cd build/tsan/tests && SDL_AUDIODRIVER=dummy ../../../tools/dev/with-display.sh ./thread_tests)
# The Windows executable under Wine, compared with the Linux build above.
tools/windows/test-windows.sh
# The web page in headless Chromium, its frames compared with the Linux build above.
tools/web/test-web.sh
