#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs one target, or all of them one
# after another, for a number of inputs each. Each run starts from the seed corpus in
# fuzz/corpus/<target> (or fuzz/<target>/corpus); the inputs it finds go to a scratch directory,
# so the seeds stay as they are.
# Usage: fuzz/run.sh <target|all> <runs> [more libFuzzer flags]
# FUZZ_BUILD_JOBS limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
# The targets and their flags, from the one list.
TARGETS=()
declare -A FLAGS
while read -r name flags; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  TARGETS+=("$name")
  FLAGS[$name]="$flags"
done < fuzz/targets.txt
if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh <$(IFS='|'; echo "${TARGETS[*]}")|all> <runs> [libFuzzer flags]" >&2
  exit 2
fi
which="$1"
runs="$2"
shift 2
if [ "$which" = all ]; then
  selected=("${TARGETS[@]}")
else
  selected=("$which")
  [[ " ${TARGETS[*]} " == *" $which "* ]] || { echo "unknown fuzz target '$which'" >&2; exit 2; }
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMOENGINE_FUZZ=ON \
  > /dev/null
jobs=()
[ -n "${FUZZ_BUILD_JOBS:-}" ] && jobs=(-j "$FUZZ_BUILD_JOBS")
cmake --build build/fuzz "${jobs[@]}" --target "${selected[@]/#/fuzz_}"

# Inputs that fail are kept here.
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for target in "${selected[@]}"; do
  mkdir -p "$scratch/$target"
  log="$scratch/$target.log"
  seeds="fuzz/corpus/$target"
  [ -d "$seeds" ] || seeds="fuzz/$target/corpus"
  # Flags of the target's line in fuzz/targets.txt (the model library is not instrumented: what it
  # leaks when it refuses a file is its own, so 3ds runs without leak detection).
  read -r -a extra <<< "${FLAGS[$target]}"
  # NOTE: the engine's own output is closed (-close_fd_mask=3); the fuzzer's report still shows.
  if SDL_AUDIODRIVER=dummy "build/fuzz/fuzz/fuzz_$target" -runs="$runs" -close_fd_mask=3 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" "${extra[@]}" "$@" "$scratch/$target" "$seeds" > "$log" 2>&1; then
    done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -1)
    inputs=$(sed -E 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\1/' <<< "$done_line")
    seconds=$(sed -E 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\2/' <<< "$done_line")
    speed=$(grep -E '^stat::average_exec_per_sec:' "$log" | grep -oE '[0-9]+$' || echo "?")
    echo "fuzz $target: $inputs inputs in $seconds s, $speed exec/s"
  else
    echo "fuzz $target: FAILED"
    tail -60 "$log"
    failed=1
  fi
done
exit $failed
