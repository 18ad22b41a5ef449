#!/usr/bin/env bash
# Runs a command with an X display: the user's own, or a private Xvfb
# (Mesa renders with llvmpipe) when there is none. The server must not reset
# when its last client leaves, or a test connecting at that moment fails.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -noreset" "$@"
