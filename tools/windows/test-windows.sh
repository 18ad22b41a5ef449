#!/usr/bin/env bash
# Builds the Windows executable and its tests (tools/windows/build-windows.sh) and runs them under
# Wine on the display of tools/dev/with-display.sh: the unit and GL tests, the bundled demo
# played to its end, the sync client against the Linux sync test editor, a capture
# compared with the Linux build's capture of the same range, the packaging of the bundled
# demo and of a new one, and the start-up menu of the packaged program. Needs the Linux test build
# (build/test, made by tools/dev/test.sh) for the editor and the Linux side of the comparisons.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
linux=${DEMOENGINE_LINUX_BUILD:-$root/build/test}
windows=$root/build/windows

if [ "${1:-}" != "--under-display" ]; then
  tools/windows/build-windows.sh
  exec tools/dev/with-display.sh tools/windows/wine.sh "$0" --under-display
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/demoengine-wintest.XXXXXX")
editor_pid=""
menu_pid=""
cleanup() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
  [ -n "$menu_pid" ] && kill "$menu_pid" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

# Reports one check; a failure is counted and the remaining checks still run. When
# DEMOENGINE_WINDOWS_TESTS lists check functions, only those run.
check() {
  local name=$1; shift
  if [ -n "${DEMOENGINE_WINDOWS_TESTS:-}" ] && [[ " $DEMOENGINE_WINDOWS_TESTS " != *" $1 "* ]]; then
    return 0
  fi
  if "$@"; then
    echo "windows test: $name: passed"
  else
    echo "windows test: $name: FAILED"
    failures=$((failures + 1))
  fi
}

# Waits up to $2 seconds until file $1 contains the text $3.
wait_for_text() {
  local file=$1 seconds=$2 text=$3
  for ((i = 0; i < seconds * 10; i++)); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "  '$text' did not appear in $file within $seconds s" >&2
  return 1
}

# Waits up to $2 seconds until the file $1 exists.
wait_for_file() {
  for ((i = 0; i < $2 * 10; i++)); do
    [ -f "$1" ] && return 0
    sleep 0.1
  done
  echo "  $1 did not appear within $2 s" >&2
  return 1
}

# Runs a Windows test program, in one process for its whole layer. The names of failed tests
# are kept for the summary at the end, where a log cut to its tail still shows them.
gtest_layer() {
  local status=0
  (cd "$windows/tests" && timeout 1500 wine "./$1.exe" --gtest_brief=1) 2>&1 | tee "$work/$1.log" ||
    status=$?
  grep -a '^\[  FAILED  \]' "$work/$1.log" | sed "s/^/  $1: /" >>"$work/failed-tests.txt" || true
  return "$status"
}

# Plays the bundled demo to its end without the menu; the log must show no error.
demo_to_end() {
  rm -f "$windows/stdout.txt"
  local start=$SECONDS
  timeout 300 wine "$windows/demoengine.exe" --noMenu --verbose || return 1
  echo "  played in $((SECONDS - start)) s; $(grep -o 'Drew .* frames per second' "$windows/stdout.txt" || true)"
  ! grep -n 'ERROR:' "$windows/stdout.txt"
}

# A demo tree whose one effect logs the value of the track probe.v whenever it changes.
write_probe_demo() {
  local tree=$1
  mkdir -p "$tree/data/js" "$tree/data/music" "$tree/data/sync"
  cp "$root/data/music/harbor.ogg" "$tree/data/music/"
  echo 'var probeFile = 1;' >"$tree/data/js/probe.js"
  cat >"$tree/data/js/engine.js" <<'EOF'
var Utils = { debugPrintStackTrace: function () {} };
var probe = null, shown = "";
var Effect = {
    init: function (n) { probe = syncEditorGetTrack("probe.v"); },
    run: function (n) {
        var text = "probe v=" + syncEditorGetTrackCurrentValue(probe.ptr);
        if (text != shown) { shown = text; debugPrint(text); }
    },
    deinit: function (n) {}
};
var Settings = {
    processDemoScript: function () {
        setPlaylistMusic("data/music/harbor.ogg");
        setPlaylistLength("0:20");
        syncEditorSetRowsPerBeat(4);
    },
    processPlayer: function () {
        addPlayerEffect("probe", "data/js/probe.js");
        addPlayerScene("", "probe", "probe", "0:00", "9:00");
    }
};
EOF
}

# Sets a key from the Linux test editor in a demo run by $2 (the engine, with its log in
# $3), asks it to save, and leaves the track file in the tree $1.
edit_with_editor() {
  local tree=$1 engine=$2 log=$3
  rm -f "$work/editor.in"
  mkfifo "$work/editor.in"
  "$linux/tools/synctesteditor/synctesteditor" <"$work/editor.in" >"$work/editor.out" 2>&1 &
  editor_pid=$!
  exec 3>"$work/editor.in"
  wait_for_text "$work/editor.out" 20 "Listening on" || return 1
  # In the tree: names that exist relative to the working directory are taken from there.
  (cd "$tree" && exec $engine --tool --noMenu --changePosition 0:05 >"$log" 2>&1) &
  local demo=$!
  local ok=0
  wait_for_text "$work/editor.out" 120 "demo asked for track 0: probe.v" &&
    echo "key probe.v 0 42.5 0" >&3 &&
    wait_for_text "$tree/stdout.txt" 60 "probe v=42.5" &&
    echo "save" >&3 &&
    wait_for_file "$tree/data/sync/sync_probe.v.track" 30 || ok=1
  # Tool mode holds the demo at its end: it is stopped once the file is written (through a rename).
  kill "$demo" 2>/dev/null || true
  wait "$demo" || true
  echo quit >&3
  exec 3>&-
  wait "$editor_pid" || true
  editor_pid=""
  return $ok
}

# The sync client: a key set from the editor is shown, saved and replayed from the file; the
# track file is the same bytes as the Linux build's.
sync_round_trip() {
  local wintree=$work/sync-windows lintree=$work/sync-linux
  write_probe_demo "$wintree"
  write_probe_demo "$lintree"
  cp "$windows/demoengine.exe" "$wintree/"
  ln -s "$linux/demoengine" "$lintree/demoengine"
  # The Windows log goes to stdout.txt beside the program; the Linux log is redirected there.
  edit_with_editor "$wintree" "wine $wintree/demoengine.exe" "$work/wine.out" || return 1
  edit_with_editor "$lintree" "$lintree/demoengine" "$lintree/stdout.txt" || return 1
  cmp "$wintree/data/sync/sync_probe.v.track" "$lintree/data/sync/sync_probe.v.track" || return 1
  rm -f "$wintree/stdout.txt"
  (cd "$wintree" && timeout 120 wine "$wintree/demoengine.exe" --noMenu --verbose --changePosition 0:18) || return 1
  grep -q "probe v=42.5" "$wintree/stdout.txt"
}

# Keys 42.5 at row 0 with the track editor built into tool mode (real key presses to the focused
# window), saves it with Ctrl+S, and leaves the track file in the tree $1 (engine $2, log in the
# tree's stdout.txt).
key_with_track_editor() {
  local tree=$1 engine=$2 log=$3
  (cd "$tree" && exec $engine --tool --noMenu --muteSound --changePosition 0:05 >"$log" 2>&1) &
  local demo=$! ok=0 window=""
  wait_for_text "$tree/stdout.txt" 120 "Demo started." &&
    window="$(xdotool search --sync --name "Quiet Harbor" | head -n 1)" &&
    xdotool windowfocus --sync "$window" &&
    xdotool key ctrl+3 && wait_for_text "$tree/stdout.txt" 30 "Demo paused." &&
    xdotool key ctrl+Home ctrl+e && wait_for_text "$tree/stdout.txt" 30 "Track editor shown" &&
    xdotool key 4 2 period 5 Return ctrl+s &&
    wait_for_text "$tree/stdout.txt" 30 "Track editor: saved 1 of 1 changed tracks" || ok=1
  kill "$demo" 2>/dev/null || true
  wait "$demo" || true
  return $ok
}

# The track editor: one value keyed and saved on each build gives the same track file, and the
# Windows build plays it released.
track_editor_round_trip() {
  local wintree=$work/editor-windows lintree=$work/editor-linux
  write_probe_demo "$wintree"
  write_probe_demo "$lintree"
  cp "$windows/demoengine.exe" "$wintree/"
  ln -s "$linux/demoengine" "$lintree/demoengine"
  key_with_track_editor "$wintree" "wine $wintree/demoengine.exe" "$work/wine-editor.out" || return 1
  key_with_track_editor "$lintree" "$lintree/demoengine" "$lintree/stdout.txt" || return 1
  cmp "$wintree/data/sync/sync_probe.v.track" "$lintree/data/sync/sync_probe.v.track" || return 1
  rm -f "$wintree/stdout.txt"
  (cd "$wintree" && timeout 120 wine "$wintree/demoengine.exe" --noMenu --verbose --changePosition 0:18) || return 1
  grep -q "probe v=42.5" "$wintree/stdout.txt"
}

# Captures the bundled demo's first two seconds on both builds and compares the frames.
capture_matches_linux() {
  rm -rf "$work/capture-windows" "$work/capture-linux"
  (cd "$windows" && timeout 600 wine ./demoengine.exe --noMenu --capture "$work/capture-windows" --captureEnd 0:02) ||
    return 1
  (cd "$linux" && SDL_AUDIODRIVER=dummy timeout 600 ./demoengine --noMenu --capture "$work/capture-linux" \
     --captureEnd 0:02 >/dev/null) || return 1
  # The music is decoded by each platform's own build of libvorbis, whose transform tables
  # come from the C library's cos and sin: a few samples in ten thousand round the other way
  # (13 to 22 of 176400 in the first two seconds). The sky reads the music's analysis of those
  # samples, so a pixel may round the other way too (1 of 921600 in one of 120 frames, by 1).
  python3 "$root/tools/dev/compareCaptures.py" "$work/capture-linux" "$work/capture-windows" \
    --sample-fraction 0.001 --sample-difference 1 --pixel-fraction 0.00001 --pixel-difference 1
}

# Packages the bundled demo as the README does (to a zip of the test) and a demo of tools/author/new-demo.sh
# with --data; each zip holds the program, the demo's files and a README.txt that names the demo.
packaging() {
  tools/windows/package-windows.sh --output "$work/tidelight.zip" >"$work/package.out" 2>&1 || { cat "$work/package.out"; return 1; }
  tools/author/new-demo.sh "$work/my demo" >/dev/null || return 1
  (cd "$work" && "$root/tools/windows/package-windows.sh" --data "my demo" --output first.zip) >"$work/package.out" 2>&1 ||
    { cat "$work/package.out"; return 1; }
  local zip name file
  for zip in tidelight first; do
    name=$([ "$zip" = tidelight ] && echo Tidelight || echo "my demo")
    for file in demoengine/demoengine.exe demoengine/README.txt demoengine/data/js/engine.js \
                demoengine/data/js/demo.js; do
      unzip -l "$work/$zip.zip" "$file" >/dev/null || { echo "  $zip.zip lacks $file" >&2; return 1; }
    done
    unzip -p "$work/$zip.zip" demoengine/README.txt | head -1 | grep -qF "$name - a real-time demo" ||
      { echo "  the README.txt of $zip.zip does not name '$name'" >&2; return 1; }
  done
  unzip -p "$work/first.zip" demoengine/data/js/effects/glow.js | cmp - "$work/my demo/js/effects/glow.js" &&
    rm -rf "$work/unpacked" && unzip -q "$work/tidelight.zip" -d "$work/unpacked"
}

# Starts the unpacked program as a double-click does (with --verbose, so that its log shows the
# menu) and waits until the menu has drawn and its window is found (menu_pid, menu_window).
start_menu() {
  local program=$work/unpacked/demoengine
  rm -f "$program/stdout.txt"
  (cd "$program" && exec wine ./demoengine.exe --verbose "$@") >/dev/null 2>&1 &
  menu_pid=$!
  menu_window=""
  wait_for_text "$program/stdout.txt" 60 "Start-up menu shown." || return 1
  for ((i = 0; i < 100; i++)); do
    menu_window=$(xdotool search --name '^Start-up menu$' 2>/dev/null | head -1) || true
    [ -n "$menu_window" ] && break
    sleep 0.1
  done
  [ -n "$menu_window" ] && xdotool windowfocus "$menu_window"
}

# Waits up to $1 seconds for the program started by start_menu to end; its status (124 when it did not).
menu_status() {
  local status=0
  timeout "$1" tail --pid="$menu_pid" -f /dev/null || { kill "$menu_pid" 2>/dev/null; wait "$menu_pid"; return 124; }
  wait "$menu_pid" || status=$?
  menu_pid=""
  return $status
}

# The menu stays open (past the window's re-creation, which Wine without a window manager
# delays by seconds) until Escape ends the program with 0; Return plays the demo.
menu_under_wine() {
  [ -f "$work/unpacked/demoengine/demoengine.exe" ] || { echo "  no unpacked program (packaging failed)" >&2; return 1; }
  local log=$work/unpacked/demoengine/stdout.txt status=0
  start_menu || { tail -5 "$log" 2>/dev/null; return 1; }
  # The menu draws frame after frame while it waits: it is still there when the music's analysis is done.
  wait_for_text "$log" 60 "analysed in" || return 1
  kill -0 "$menu_pid" || { echo "  the menu ended by itself" >&2; return 1; }
  xdotool key --window "$menu_window" Escape
  menu_status 60 || status=$?
  [ "$status" -eq 0 ] || { echo "  Escape ended the menu with $status" >&2; return 1; }
  grep -qF "User requested quit in the menu" "$log" || return 1
  ! grep -q "Demo started." "$log" || { echo "  the demo played after Escape" >&2; return 1; }
  # Return chooses the demo; it plays its last second and ends with 0.
  start_menu --changePosition 1:03 || { tail -5 "$log" 2>/dev/null; return 1; }
  xdotool key --window "$menu_window" Return
  menu_status 120 || status=$?
  [ "$status" -eq 0 ] || { echo "  the chosen demo ended with $status" >&2; tail -5 "$log"; return 1; }
  grep -q "Menu choice: " "$log" && grep -q "Demo started." "$log" && grep -q "Demo ended" "$log" ||
    { tail -5 "$log"; return 1; }
}

check "packaging" packaging
check "start-up menu" menu_under_wine
check "unit tests" gtest_layer unit_tests
check "GL tests" gtest_layer gl_tests
check "bundled demo to its end" demo_to_end
check "sync editor round trip" sync_round_trip
check "track editor round trip" track_editor_round_trip
check "capture against Linux" capture_matches_linux
if [ "$failures" -ne 0 ]; then
  cat "$work/failed-tests.txt" 2>/dev/null || true
  echo "windows test: $failures failed"
  exit 1
fi
echo "windows test: all passed"
