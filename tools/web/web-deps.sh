#!/usr/bin/env bash
# Builds the libraries of the web build from Debian's source packages with emcc (WebAssembly
# static libraries), into a cache directory outside the clone. The build happens once per
# machine and again only when this script, the shared part (tools/dev/deps-common.sh), emcc or
# a library's Debian version changes.
# SDL 1.2 and the GL layer come with emcc itself. Prints the prefix when done.
#
# Adding a library: write a function recipe_<name> that builds the unpacked source in the
# current directory and installs it under $PREFIX (headers in include/, a static lib*.a in
# lib/), and add a line "<name> <Debian source package> <-dev package>" to RECIPES below,
# after the libraries it needs.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/dev/deps-common.sh
DEPS_NAME=web-deps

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

tools/dev/setup.sh
tools/web/setup-web.sh

deps_build web
