#!/usr/bin/env bash
# Runs a command with an X display: the user's own, or a private Xvfb
# (Mesa renders with llvmpipe) when there is none.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" "$@"
