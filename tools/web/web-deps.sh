#!/usr/bin/env bash
# Builds the libraries of the web build from Debian's source packages with emcc (WebAssembly
# static libraries), into a cache directory outside the clone. The build happens once per
# machine and again only when this script, emcc or a library's Debian version changes.
# SDL 1.2 and the GL layer come with emcc itself. Prints the prefix when done.
#
# Adding a library: write a function recipe_<name> that builds the unpacked source in the
# current directory and installs it under $PREFIX (headers in include/, a static lib*.a in
# lib/), and add a line "<name> <Debian source package> <-dev package>" to RECIPES below,
# after the libraries it needs.
set -euo pipefail
cd "$(dirname "$0")/../.."

export CC=emcc CXX=em++ AR=emar RANLIB=emranlib
source tools/web/emscripten-env.sh

# name, Debian source package, the Linux -dev package whose version stands for it.
RECIPES=(
  "zlib zlib zlib1g-dev"
  "png libpng1.6 libpng-dev"
  "ogg libogg libogg-dev"
  "vorbis libvorbis libvorbis-dev"
  "duktape duktape duktape-dev"
  "lib3ds lib3ds lib3ds-dev"
  "kissfft kissfft libkissfft-dev"
)

# Runs a configure script through emconfigure, static libraries only.
web_configure() {
  emconfigure ./configure --host=wasm32-unknown-linux --prefix="$PREFIX" --disable-shared --enable-static \
    CFLAGS="-O2" CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib" "$@" >configure.log 2>&1 \
    || { tail -30 configure.log config.log 2>/dev/null; return 1; }
}

# Runs make quietly through emmake, showing the end of its output when it fails.
quiet_make() {
  emmake make -j2 "$@" >make.log 2>&1 || { tail -40 make.log; return 1; }
}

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

# zlib: only the static library and its two headers.
recipe_zlib() {
  CFLAGS_EXTRA="-DHAVE_UNISTD_H -DHAVE_STDARG_H -w" static_library z adler32.c compress.c crc32.c deflate.c \
    gzclose.c gzlib.c gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  install -D -m644 zlib.h "$PREFIX/include/zlib.h"
  install -D -m644 zconf.h "$PREFIX/include/zconf.h"
}

# libpng over the zlib above, without the processor-specific filters.
recipe_png() {
  web_configure --disable-tools --without-binconfigs --disable-hardware-optimizations
  quiet_make libpng16.la
  install -D -m644 .libs/libpng16.a "$PREFIX/lib/libpng16.a"
  mkdir -p "$PREFIX/include/libpng16"
  install -m644 png.h pngconf.h pnglibconf.h "$PREFIX/include/libpng16/"
}

# Ogg container library.
recipe_ogg() {
  web_configure
  quiet_make -C src install
  quiet_make -C include install
}

# Vorbis decoder (and vorbisfile, which the engine reads Ogg files with).
recipe_vorbis() {
  web_configure --with-ogg="$PREFIX" --disable-oggtest --disable-docs --disable-examples
  quiet_make -C lib install
  quiet_make -C include install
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
# the archive has it, else the versions the archive offers, newest first; else the newest
# original source archive that came, as it is.
fetch_source() {
  local package=$1 wanted=$2 version original
  for version in "$wanted" $(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -rV); do
    if apt-get source -qq "$package=$version" >>fetch.log 2>&1; then
      return 0
    fi
  done
  original=$(ls ./*.orig.tar.* 2>/dev/null | sort -rV | head -1 || true)
  if [ -n "$original" ]; then
    echo "web-deps: $package: only the original source came; building it without Debian's changes"
    tar xf "$original"
    return 0
  fi
  cat fetch.log
  return 1
}

tools/dev/setup.sh
tools/web/setup-web.sh

key=$( { cat "$0"; $CC --version | head -1;
         for recipe in "${RECIPES[@]}"; do set -- $recipe; echo "$1 $(source_version "$3")"; done; } \
       | sha256sum | cut -c1-12)
PREFIX=${XDG_CACHE_HOME:-$HOME/.cache}/demoengine/web-$key
if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi

add_source_entries
work=$(mktemp -d "${TMPDIR:-/tmp}/demoengine-webdeps.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$PREFIX"
mkdir -p "$PREFIX"
for recipe in "${RECIPES[@]}"; do
  set -- $recipe
  name=$1 package=$2
  echo "web-deps: $name from $package $(source_version "$3")" >&2
  mkdir -p "$work/$name"
  start=$(date +%s)
  (cd "$work/$name" && fetch_source "$package" "$(source_version "$3")"
   cd "$(find . -mindepth 1 -maxdepth 1 -type d | head -1)"
   "recipe_$name") >&2
  echo "web-deps: $name built in $(( $(date +%s) - start )) s" >&2
done
touch "$PREFIX/.complete"
# Builds made by earlier versions of this script are of no further use.
for old in "$(dirname "$PREFIX")"/web-*; do
  [ "$old" != "$PREFIX" ] && rm -rf "$old"
done
echo "$PREFIX"
