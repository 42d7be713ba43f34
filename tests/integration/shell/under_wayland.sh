#!/usr/bin/env bash
# Runs a command as a client of a private headless Wayland compositor, with no X display.
# Without the compositor the test is skipped (exit 77), and fails under CI=true.
# Usage: under_wayland.sh COMMAND [ARG...]
set -euo pipefail
if ! command -v weston >/dev/null; then
  exec "$(dirname "$0")/../../support/missing.sh" "weston (the headless Wayland compositor)"
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-wayland.XXXXXX")
chmod 700 "$runtime"
compositor=""
cleanup() {
  if [ -n "$compositor" ]; then
    kill "$compositor" 2>/dev/null || true
    wait "$compositor" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-test \
  --idle-time=0 --log="$runtime/weston.log" &
compositor=$!
for _ in $(seq 300); do
  [ -S "$runtime/wayland-test" ] && break
  sleep 0.1
done
[ -S "$runtime/wayland-test" ] || { cat "$runtime/weston.log" >&2; exit 1; }
status=0
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-test GDK_BACKEND=wayland "$@" ||
  status=$?
exit "$status"
