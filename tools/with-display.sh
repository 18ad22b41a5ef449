#!/usr/bin/env bash
# Runs a command with an X display: the user's own, or a private Xvfb
# (Mesa renders with llvmpipe) when there is none.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
# Other X servers on this machine may share the network namespace, where display sockets
# live under one name per number; a number nobody listens on keeps clients off their servers.
server=$((100 + $$ % 800))
while grep -qa "X11-unix/X${server}$" /proc/net/unix 2>/dev/null || [ -e "/tmp/.X${server}-lock" ]; do
  server=$((server + 1))
done
exec xvfb-run --server-num="$server" --server-args="-screen 0 1920x1080x24" "$@"
