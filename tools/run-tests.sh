#!/usr/bin/env bash
# Runs every test of the build folder; GTK tests get a virtual display of their own.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
exec tools/with-display.sh ctest --test-dir "$build" --output-on-failure -j2
