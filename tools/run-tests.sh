#!/usr/bin/env bash
# Runs every test of the build folder; GTK tests get a virtual display of their own.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
# No test may start a session bus (or the accessibility bus behind it) that outlives it: without
# an address GLib would autolaunch one. Tests that need a bus make a private one.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent}
export NO_AT_BRIDGE=1
exec tools/with-display.sh ctest --test-dir "$build" --output-on-failure -j2
