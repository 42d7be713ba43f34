#!/usr/bin/env bash
# The real program: its diagnostics without a display, the start-up failure without one, and the
# hand-over of a second start to the first. Needs a display for the last part.
set -euo pipefail
program=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-start-up.XXXXXX")
first=""
cleanup() {
  if [ -n "$first" ]; then
    kill "$first" 2>/dev/null || true
    wait "$first" 2>/dev/null || true
  fi
  # The web engine's helper processes may still be writing their caches for a moment.
  sleep 0.5
  rm -rf "$root" 2>/dev/null || rm -rf "$root" 2>/dev/null || true
}
trap cleanup EXIT
failures=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected [$2], got [$3]" >&2
    failures=$((failures + 1))
  fi
}

export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
export XDG_RUNTIME_DIR=$root/run XDG_CACHE_HOME=$root/cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

if [ ! -e /etc/verdanta/policy.json ]; then
  check "policy without a policy file" '{"policy":"none"}' \
    "$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --print-policy)"
fi

status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --check-server https://127.0.0.1:1 2>"$root/err") || status=$?
check "check of a closed port: exit status" 1 "$status"
check "check of a closed port: nothing on stdout" "" "$out"
[ -s "$root/err" ] || { echo "FAIL: check of a closed port says nothing" >&2; failures=$((failures + 1)); }

status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>"$root/err" || status=$?
check "start without a display: exit status" 1 "$status"
check "start without a display: message" "Verdanta konnte nicht gestartet werden: " \
  "$(head -c 40 "$root/err")"

# The program that is installed cannot be driven: it refuses --automation before anything starts.
status=0
"$program" --automation 2>"$root/err" || status=$?
check "--automation: exit status" 2 "$status"
check "--automation: message" \
  "Dieses Verdanta lässt sich nicht fernsteuern: --automation gibt es nur im Testbau." \
  "$(cat "$root/err")"

selection_windows() {
  xwininfo -root -tree | grep -c '"Verdanta – Serverauswahl"' || true
}
"$program" 2>"$root/first.err" &
first=$!
for _ in $(seq 300); do
  [ "$(selection_windows)" -ge 1 ] && break
  sleep 0.2
done
check "first start shows the selection window" 1 "$(selection_windows)"

status=0
timeout 60 "$program" --some-argument || status=$?
check "second start: exit status" 0 "$status"
kill -0 "$first" 2>/dev/null || { echo "FAIL: the first process ended" >&2; failures=$((failures + 1)); }
sleep 1
check "still one selection window after the hand-over" 1 "$(selection_windows)"

if [ "$failures" -ne 0 ]; then
  echo "--- the first process said:" >&2
  cat "$root/first.err" >&2
  exit 1
fi
echo "start-up: all checks passed"
