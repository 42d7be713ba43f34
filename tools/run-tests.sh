#!/usr/bin/env bash
# Runs every test of a build folder; GTK tests get a virtual display of their own.
# Usage: tools/run-tests.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:-build}")
cd "$(dirname "$0")/.."

# A home of the suite's own: what the engine, the toolkit, the spell checker and Wine keep for a
# user (caches, settings, sandbox info, desktop entries) goes there and is gone with the run.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-tests.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_CACHE_HOME=$scratch/home/.cache XDG_CONFIG_HOME=$scratch/home/.config
export XDG_DATA_HOME=$scratch/home/.local/share XDG_STATE_HOME=$scratch/home/.local/state
mkdir -p "$HOME"

# A session bus of the suite's own, which ends with it: without one GLib would autolaunch a bus
# (and the accessibility bus behind it) that outlives the tests.
dbus-run-session -- tools/with-display.sh ctest --test-dir "$build" --output-on-failure -j2
