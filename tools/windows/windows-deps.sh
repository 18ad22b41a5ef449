#!/usr/bin/env bash
# Builds the libraries of the Windows executable from Debian's source packages with
# the MinGW-w64 cross compiler, as static libraries, into a cache directory outside
# the clone. The build happens once per machine and again only when this script, the
# shared part (tools/dev/deps-common.sh), the cross compiler or a library's Debian version
# changes. Prints the prefix when done.
#
# Adding a library: write a function recipe_<name> that builds the unpacked source in
# the current directory and installs it under $PREFIX (headers in include/, a static
# lib*.a in lib/), and add a line "<name> <Debian source package> <-dev package>" to
# RECIPES below, after the libraries it needs.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/dev/deps-common.sh
DEPS_NAME=windows-deps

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

tools/dev/setup.sh
tools/windows/setup-windows.sh

# The cross build finds the libraries it made through their pkg-config files.
deps_before_build() {
  export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PATH="$PREFIX/bin:$PATH"
}
deps_build win64
