#!/usr/bin/env bash
# Starts the client on the current display, or under Xvfb when there is none.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  echo "No display found: starting the client under Xvfb." >&2
  exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" "$build/src/main/verdanta"
fi
exec "$build/src/main/verdanta"
