#!/usr/bin/env bash
# Builds the libraries of the Windows executable from Debian's source packages with
# the MinGW-w64 cross compiler, as static libraries, into a cache directory outside
# the clone. The build happens once per machine and again only when this script, the
# cross compiler or a library's Debian version changes. Prints the prefix when done.
#
# Adding a library: write a function recipe_<name> that builds the unpacked source in
# the current directory and installs it under $PREFIX (headers in include/, a static
# lib*.a in lib/), and add a line "<name> <Debian source package> <-dev package>" to
# RECIPES below, after the libraries it needs.
set -euo pipefail
cd "$(dirname "$0")/../.."

HOST=x86_64-w64-mingw32
export CC=$HOST-gcc-posix CXX=$HOST-g++-posix AR=$HOST-ar RANLIB=$HOST-ranlib STRIP=$HOST-strip

# name, Debian source package, the Linux -dev package whose version stands for it.
RECIPES=(
  "zlib zlib zlib1g-dev"
  "png libpng1.6 libpng-dev"
  "ogg libogg libogg-dev"
  "vorbis libvorbis libvorbis-dev"
  "sdl libsdl1.2 libsdl1.2-dev"
  "mixer sdl-mixer1.2 libsdl-mixer1.2-dev"
  "duktape duktape duktape-dev"
  "lib3ds lib3ds lib3ds-dev"
  "kissfft kissfft libkissfft-dev"
)

# Runs a configure script for the cross target, static libraries only.
cross_configure() {
  ./configure --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static \
    CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib" "$@" >configure.log 2>&1 \
    || { tail -30 configure.log config.log 2>/dev/null; return 1; }
}

# Runs make quietly, showing the end of its output when it fails.
quiet_make() {
  make -j2 "$@" >make.log 2>&1 || { tail -40 make.log; return 1; }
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
  CHOST=$HOST ./configure --static --prefix="$PREFIX" >configure.log 2>&1 || { tail -20 configure.log; return 1; }
  quiet_make libz.a
  install -D -m644 libz.a "$PREFIX/lib/libz.a"
  install -D -m644 zlib.h "$PREFIX/include/zlib.h"
  install -D -m644 zconf.h "$PREFIX/include/zconf.h"
}

# libpng over the zlib above.
recipe_png() {
  cross_configure --disable-tools --without-binconfigs
  quiet_make libpng16.la
  install -D -m644 .libs/libpng16.a "$PREFIX/lib/libpng16.a"
  mkdir -p "$PREFIX/include/libpng16"
  install -m644 png.h pngconf.h pnglibconf.h "$PREFIX/include/libpng16/"
}

# Ogg container library.
recipe_ogg() {
  cross_configure
  quiet_make -C src install
  quiet_make -C include install
  quiet_make install-pkgconfigDATA
}

# Vorbis decoder (and vorbisfile, which the music player reads Ogg files with).
recipe_vorbis() {
  cross_configure --with-ogg="$PREFIX" --disable-oggtest --disable-docs --disable-examples
  quiet_make -C lib install
  quiet_make -C include install
  quiet_make install-pkgconfigDATA
}

# SDL 1.2: video (with OpenGL), audio, events, threads and timers; the rest is off.
recipe_sdl() {
  cross_configure --disable-joystick --disable-cdrom --disable-nasm --disable-assembly \
    --disable-video-dummy --disable-diskaudio --enable-dummyaudio --disable-rpath
  quiet_make
  quiet_make install-bin install-hdrs install-lib install-data 2>/dev/null || quiet_make install
}

# SDL_mixer: Ogg Vorbis and WAV only.
recipe_mixer() {
  cross_configure --with-sdl-prefix="$PREFIX" --disable-sdltest \
    --disable-music-mod --disable-music-mod-shared --disable-music-midi --disable-music-timidity-midi \
    --disable-music-native-midi --disable-music-fluidsynth-midi --disable-music-mp3 \
    --disable-music-mp3-mad-gpl --disable-music-flac --disable-music-cmd \
    --enable-music-wave --enable-music-ogg --disable-music-ogg-shared --disable-smpegtest \
    LIBS="-lvorbis -logg"
  quiet_make
  quiet_make install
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
    echo "windows-deps: $package: only the original source came; building it without Debian's changes"
    tar xf "$original"
    return 0
  fi
  cat fetch.log
  return 1
}

tools/dev/setup.sh
tools/windows/setup-windows.sh

key=$( { cat "$0"; $CC --version | head -1;
         for recipe in "${RECIPES[@]}"; do set -- $recipe; echo "$1 $(source_version "$3")"; done; } \
       | sha256sum | cut -c1-12)
PREFIX=${XDG_CACHE_HOME:-$HOME/.cache}/demoengine/win64-$key
if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi

add_source_entries
work=$(mktemp -d "${TMPDIR:-/tmp}/demoengine-windeps.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$PREFIX"
mkdir -p "$PREFIX"
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PATH="$PREFIX/bin:$PATH"
for recipe in "${RECIPES[@]}"; do
  set -- $recipe
  name=$1 package=$2
  echo "windows-deps: $name from $package $(source_version "$3")" >&2
  mkdir -p "$work/$name"
  start=$(date +%s)
  (cd "$work/$name" && fetch_source "$package" "$(source_version "$3")"
   cd "$(find . -mindepth 1 -maxdepth 1 -type d | head -1)"
   "recipe_$name") >&2
  echo "windows-deps: $name built in $(( $(date +%s) - start )) s" >&2
done
touch "$PREFIX/.complete"
# Builds made by earlier versions of this script are of no further use.
for old in "$(dirname "$PREFIX")"/win64-*; do
  [ "$old" != "$PREFIX" ] && rm -rf "$old"
done
echo "$PREFIX"
