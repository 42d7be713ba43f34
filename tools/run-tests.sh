#!/usr/bin/env bash
# Runs every test of the build folder; GTK tests get a virtual display of their own.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
# A session bus of the suite's own, which ends with it: without one GLib would autolaunch a bus
# (and the accessibility bus behind it) that outlives the tests.
exec dbus-run-session -- tools/with-display.sh ctest --test-dir "$build" --output-on-failure -j2
