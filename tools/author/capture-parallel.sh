#!/usr/bin/env bash
# Captures a demo in parts on several processes (or machines) with GNU parallel and joins the
# parts into one capture folder: the same frames and music.wav as one capture of the whole.
#
#   tools/author/capture-parallel.sh [--parts N] [--engine PATH] [--sshlogin LOGINS] OUT [engine arguments...]
#
# The engine arguments are those of a whole capture (--captureEnd, --captureFps, --changePosition,
# --resolution, ...); each part runs "--capture OUT/part-K --capturePart K/N" besides them. N is
# the number of parts (default: the processor count). Frames of a demo are the same however the
# capture is split when its effects depend on the demo time only (see the author's guide).
# OUT must be new or empty: frames of an earlier capture never mix with this one's.
#
# Other machines: --sshlogin takes GNU parallel's list ("4/user@host1,8/host2,:" for this one too).
# Each machine needs the engine at the same path and the demo's data beside it; the parts' folders
# come back with parallel's --return, so give OUT as a path relative to the working directory.
set -euo pipefail
parts="$(nproc)"
engine="build/release/demoengine"
sshlogin=""
while [ $# -gt 0 ]; do
  case "$1" in
    --parts) parts="$2"; shift 2 ;;
    --engine) engine="$2"; shift 2 ;;
    --sshlogin) sshlogin="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ]; then
  sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
  exit 1
fi
out="$1"
shift
case "$parts" in
  ''|*[!0-9]*) echo "capture-parallel: --parts takes a whole number, not '$parts'" >&2; exit 1 ;;
esac
if [ "$parts" -lt 1 ] || [ "$parts" -gt 1024 ]; then
  echo "capture-parallel: --parts must be from 1 to 1024" >&2
  exit 1
fi
command -v parallel >/dev/null || { echo "capture-parallel: GNU parallel is missing (apt-get install parallel)" >&2; exit 1; }
if [ -e "$out" ] && { [ ! -d "$out" ] || [ -n "$(ls -A -- "$out")" ]; }; then
  echo "capture-parallel: '$out' is not a new or empty folder; give one (nothing was written)" >&2
  exit 1
fi
mkdir -p -- "$out"

# NOTE: parallel runs its command through a shell: the command holds only replacement strings,
# and every path and engine argument is an input value of its own, which parallel quotes.
# The part numbers are the first input; the others hold one value each, repeated by --link.
# NOTE: a replacement string as the first word is run as shell text: exec comes first.
command=(exec "{2}" --noMenu --capture "{3}/part-{1}" --capturePart "{1}/{4}")
sources=(::: $(seq 0 $((parts - 1))) ::: "$engine" ::: "$out" ::: "$parts")
column=5
for argument in "$@"; do
  command+=("{$column}")
  sources+=(::: "$argument")
  column=$((column + 1))
done
remote=()
if [ -n "$sshlogin" ]; then
  remote=(--sshlogin "$sshlogin" --return "{3}/part-{1}" --workdir .)
fi
# Every part must succeed; parallel's exit status counts the failed ones.
parallel --will-cite --link --halt now,fail=1 "${remote[@]}" "${command[@]}" "${sources[@]}"

# Frames keep their numbers of the whole capture; the music of the parts joins sample for sample.
musicParts=()
for ((k = 0; k < parts; k++)); do
  find "$out/part-$k" -maxdepth 1 -name 'frame_*.png' -exec mv -t "$out" {} +
  [ -f "$out/part-$k/music.wav" ] && musicParts+=("$out/part-$k/music.wav")
done
if [ "${#musicParts[@]}" -eq "$parts" ]; then
  python3 - "$out/music.wav" "${musicParts[@]}" <<'PYTHON'
import os, sys, wave
target, sources = sys.argv[1], sys.argv[2:]
with wave.open(sources[0], "rb") as first:
    params = first.getparams()
temporary = target + ".tmp"
with wave.open(temporary, "wb") as out:
    out.setparams(params)
    for source in sources:
        with wave.open(source, "rb") as part:
            if part.getparams()[:3] != params[:3]:
                sys.exit("capture-parallel: " + source + " has another sample format")
            out.writeframes(part.readframes(part.getnframes()))
os.replace(temporary, target)
PYTHON
fi
for ((k = 0; k < parts; k++)); do
  rm -f "$out/part-$k/music.wav"
  rmdir "$out/part-$k"
done
echo "capture-parallel: $(find "$out" -maxdepth 1 -name 'frame_*.png' | wc -l) frames$([ -f "$out/music.wav" ] && echo ' and music.wav') in $out"
