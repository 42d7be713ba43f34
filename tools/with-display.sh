#!/usr/bin/env bash
# Runs a command with a display: the current one, or a private Xvfb when there is none.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" "$@"
