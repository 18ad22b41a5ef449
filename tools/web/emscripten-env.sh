# The environment emcc needs on this machine; sourced by the web scripts.
# emcc runs JavaScript tools that need Debian's node modules (acorn), which a node from elsewhere
# does not look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# NOTE: emcc keeps a cache of system libraries. Debian's is complete and frozen (emcc builds nothing
# into it), but emcc takes a lock file in it: a user who cannot write there gets a cache of their own
# whose entries are links to the shipped ones, and a lock of its own.
emscripten_shipped_cache=/usr/share/emscripten/cache
if [ -z "${EM_CACHE:-}" ] && [ ! -w "$emscripten_shipped_cache" ]; then
  export EM_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/demoengine/emscripten-cache
fi
if [ -n "${EM_CACHE:-}" ] && [ ! -f "$EM_CACHE/sysroot_install.stamp" ] &&
   [ -f "$emscripten_shipped_cache/sysroot_install.stamp" ]; then
  mkdir -p "$EM_CACHE"
  for entry in "$emscripten_shipped_cache"/*; do
    [ "$(basename "$entry")" = cache.lock ] || ln -sfn "$entry" "$EM_CACHE/$(basename "$entry")"
  done
fi
