#!/usr/bin/env bash
# Builds the fuzz target of the 3DS chunk check with clang and runs it, nice'd, on a working
# corpus under build/ that starts from the seeds kept here (which it never writes into).
#   fuzz/3ds/run.sh [runs, default 1000000] [more libFuzzer flags]
# Rewrite the seeds with: build/test/tools/model3ds/make3dsModel --seeds fuzz/3ds/corpus
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build/fuzz/3ds}
runs=${1:-1000000}
shift || true
mkdir -p "$out/corpus"
nice clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$root/fuzz/3ds/model3dsFuzz.cpp" \
  "$root/system/graphics/object/3ds/3dsChunks.cpp" "$root/system/graphics/object/3ds/3dsRead.cpp" \
  -l3ds -o "$out/fuzz_3ds"
# The model library is not instrumented; what it leaks when it refuses a file is its own.
exec nice "$out/fuzz_3ds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -detect_leaks=0 -print_final_stats=1 "$@" "$out/corpus" "$root/fuzz/3ds/corpus"
