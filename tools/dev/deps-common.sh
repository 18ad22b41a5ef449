# The part of the library builds for other platforms that they share (sourced by
# tools/windows/windows-deps.sh and tools/web/web-deps.sh): fetching Debian's source packages,
# the recipes of the libraries that build the same way everywhere, and the build of every
# recipe into a cache keyed by the scripts, the compiler and the libraries' Debian versions.
# The sourcing script sets DEPS_NAME (its name in messages), CC and AR, RECIPES and its own
# recipe_<name> functions, then calls deps_build with its cache's name.

# Compiles the given C files into one static library named by the first argument.
static_library() {
  local name=$1; shift
  local objects=()
  for source in "$@"; do
    $CC -O2 -c "$source" -o "${source%.c}.o" ${CFLAGS_EXTRA:-}
    objects+=("${source%.c}.o")
  done
  mkdir -p "$PREFIX/lib"
  rm -f "$PREFIX/lib/lib$name.a"
  $AR rcs "$PREFIX/lib/lib$name.a" "${objects[@]}"
}

# Duktape: the single-file interpreter as shipped, with its default configuration.
recipe_duktape() {
  local dir=src
  [ -f src/duktape.c ] || dir=$(dirname "$(find . -name duktape.c | head -1)")
  CFLAGS_EXTRA="-std=c99" static_library duktape "$dir/duktape.c"
  install -D -m644 "$dir/duktape.h" "$PREFIX/include/duktape.h"
  install -D -m644 "$dir/duk_config.h" "$PREFIX/include/duk_config.h"
}

# lib3ds: every source of the library compiled as it is.
recipe_lib3ds() {
  CFLAGS_EXTRA="-I. -w" static_library 3ds lib3ds/*.c
  mkdir -p "$PREFIX/include/lib3ds"
  install -m644 lib3ds/*.h "$PREFIX/include/lib3ds/"
}

# KissFFT: the real-input transform in single precision, named as Debian names it.
recipe_kissfft() {
  CFLAGS_EXTRA="-Dkiss_fft_scalar=float -w" static_library kissfft-float kiss_fft.c kiss_fftr.c
  mkdir -p "$PREFIX/include/kissfft"
  install -m644 kiss_fft.h kiss_fftr.h "$PREFIX/include/kissfft/"
}

# Adds deb-src entries made from the machine's own apt sources, once.
add_source_entries() {
  local generated=/etc/apt/sources.list.d/demoengine-deb-src.sources
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if [ ! -f "$generated" ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    local tmp
    tmp=$(mktemp)
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] && sed -n 's/^Types:.*/Types: deb-src/;p' "$file" >>"$tmp" && echo >>"$tmp"
    done
    if [ -f /etc/apt/sources.list ]; then
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp.list" || true
      [ -s "$tmp.list" ] && $sudo install -m644 "$tmp.list" /etc/apt/sources.list.d/demoengine-deb-src.list
      rm -f "$tmp.list"
    fi
    [ -s "$tmp" ] && $sudo install -m644 "$tmp" "$generated"
    rm -f "$tmp"
    $sudo apt-get update -qq
  fi
}

# The Debian version that stands for a library: the installed -dev package's source version.
source_version() {
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || echo unknown
}

# Unpacks a source package in the current directory: the version the Linux build uses when
# the archive has it, else the versions the archive offers, newest first. When no version
# comes whole (the archive may lack a version's Debian changes), the newest original
# source archive that came is unpacked as it is.
fetch_source() {
  local package=$1 wanted=$2 version original
  for version in "$wanted" $(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -rV); do
    if apt-get source -qq "$package=$version" >>fetch.log 2>&1; then
      return 0
    fi
  done
  original=$(ls ./*.orig.tar.* 2>/dev/null | sort -rV | head -1 || true)
  if [ -n "$original" ]; then
    echo "$DEPS_NAME: $package: only the original source came; building it without Debian's changes"
    tar xf "$original"
    return 0
  fi
  cat fetch.log
  return 1
}

# Builds every recipe of RECIPES into the cache directory named cache-<key>, once: prints the
# directory. A function deps_before_build, when the sourcing script has one, runs in the fresh
# directory before the first recipe.
deps_build() {
  local cache=$1 key work recipe name package start old
  key=$( { cat "$0" "${BASH_SOURCE[0]}"; $CC --version | head -1;
           for recipe in "${RECIPES[@]}"; do set -- $recipe; echo "$1 $(source_version "$3")"; done; } \
         | sha256sum | cut -c1-12)
  PREFIX=${XDG_CACHE_HOME:-$HOME/.cache}/demoengine/$cache-$key
  if [ -f "$PREFIX/.complete" ]; then
    echo "$PREFIX"
    return 0
  fi
  add_source_entries
  work=$(mktemp -d "${TMPDIR:-/tmp}/demoengine-$cache-deps.XXXXXX")
  trap "rm -rf '$work'" EXIT
  rm -rf "$PREFIX"
  mkdir -p "$PREFIX"
  if declare -F deps_before_build >/dev/null; then
    deps_before_build
  fi
  for recipe in "${RECIPES[@]}"; do
    set -- $recipe
    name=$1 package=$2
    echo "$DEPS_NAME: $name from $package $(source_version "$3")" >&2
    mkdir -p "$work/$name"
    start=$(date +%s)
    (cd "$work/$name" && fetch_source "$package" "$(source_version "$3")"
     cd "$(find . -mindepth 1 -maxdepth 1 -type d | head -1)"
     "recipe_$name") >&2
    echo "$DEPS_NAME: $name built in $(( $(date +%s) - start )) s" >&2
  done
  touch "$PREFIX/.complete"
  # Builds made by earlier versions of these scripts are of no further use.
  for old in "$(dirname "$PREFIX")"/$cache-*; do
    [ "$old" != "$PREFIX" ] && rm -rf "$old"
  done
  echo "$PREFIX"
}
