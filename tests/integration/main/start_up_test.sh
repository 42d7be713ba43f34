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
# eventually DESCRIPTION EXPECTED COMMAND...: the check once COMMAND prints EXPECTED, or after 30 s.
eventually() {
  local description=$1 expected=$2 actual=""
  shift 2
  for _ in $(seq 150); do
    actual=$("$@")
    [ "$actual" = "$expected" ] && break
    sleep 0.2
  done
  check "$description" "$expected" "$actual"
}

# An open umask, as many desktops have it: the program must keep its files to itself anyway.
umask 022
export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
export XDG_RUNTIME_DIR=$root/run XDG_CACHE_HOME=$root/cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
config=$XDG_CONFIG_HOME/org.verdanta.Desktop
data=$XDG_DATA_HOME/org.verdanta.Desktop
# Left more open by an earlier run; a pending id whose folder is gone makes the start rewrite the
# profiles file.
mkdir -p "$config" "$data"
chmod 755 "$config" "$data"
printf '{"pendingDelete":["0123456789abcdef01234567"]}' >"$config/profiles.json"
chmod 644 "$config/profiles.json"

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
selection_window_id() {
  xwininfo -root -tree | grep '"Verdanta – Serverauswahl"' | head -n 1 | awk '{print $1}'
}
selection_window_startup_id() {
  xprop -id "$(selection_window_id)" _NET_STARTUP_ID
}
start_first() {
  "$program" 2>"$root/first.err" &
  first=$!
  for _ in $(seq 300); do
    [ "$(selection_windows)" -ge 1 ] && break
    sleep 0.2
  done
  check "first start shows the selection window ($1)" 1 "$(selection_windows)"
}
stop_first() {
  kill "$first" 2>/dev/null || true
  wait "$first" 2>/dev/null || true
  first=""
  for _ in $(seq 50); do
    [ "$(selection_windows)" -eq 0 ] && break
    sleep 0.2
  done
}
hand_over() {  # hand_over WHAT [ENV...]: a second start that must hand over and end with 0
  local what=$1
  shift
  status=0
  env "$@" timeout 60 "$program" --some-argument || status=$?
  check "second start ($what): exit status" 0 "$status"
  kill -0 "$first" 2>/dev/null || { echo "FAIL: the first process ended ($what)" >&2; failures=$((failures + 1)); }
  sleep 1
  check "still one selection window after the hand-over ($what)" 1 "$(selection_windows)"
}

start_first "runtime folder"
check "profiles file rewritten at start" '{
  "profiles": [],
  "pendingDelete": []
}' "$(cat "$config/profiles.json")"
check "mode of the roaming folder" 700 "$(stat -c %a "$config")"
check "mode of the data folder" 700 "$(stat -c %a "$data")"
check "mode of the profiles file" 600 "$(stat -c %a "$config/profiles.json")"
check "mode of the instance folder" 700 "$(stat -c %a "$XDG_RUNTIME_DIR/org.verdanta.Desktop")"
check "mode of the hand-over socket" 600 \
  "$(stat -c %a "$XDG_RUNTIME_DIR/org.verdanta.Desktop/org.verdanta.Desktop.socket")"
# The desktop's accessibility bus keeps its own socket in the runtime folder; it is not ours.
check "nothing of the program's is open to others" "" \
  "$(find "$config" "$data" "$XDG_RUNTIME_DIR" -path "$XDG_RUNTIME_DIR/at-spi" -prune -o \
     ! -type l -perm /077 -print)"

# No saved server, so the engine's network process answers no site's Negotiate challenge with the
# user's Kerberos ticket (left alone, it would answer every https site).
network_process_trust() {
  local child
  for child in $(pgrep -P "$first" -x WebKitNetworkPr); do
    tr '\0' '\n' <"/proc/$child/environ" | grep '^SOUP_GSSAPI_TRUSTED_URIS='
  done
}
eventually "the network process trusts no site with a ticket" \
  "SOUP_GSSAPI_TRUSTED_URIS=https://negotiate.invalid:1" network_process_trust

# The start-up notification id of the second start lets the first raise its window.
hand_over "start-up id" DESKTOP_STARTUP_ID=verdanta-test_TIME4242
eventually "the selection window carries the second start's id" \
  '_NET_STARTUP_ID(UTF8_STRING) = "verdanta-test_TIME4242"' selection_window_startup_id
stop_first

# Without a runtime folder the instance folder is the roaming folder below a home folder whose
# path is far longer than a Unix socket's address holds.
long_home=$root/$(printf 'h%.0s' $(seq 120))/$(printf 'o%.0s' $(seq 60))
mkdir -p "$long_home"
export HOME=$long_home
unset XDG_RUNTIME_DIR XDG_CONFIG_HOME
start_first "long home folder"
hand_over "long home folder"
check "the hand-over socket lies in the roaming folder" yes \
  "$([ -S "$long_home/.config/org.verdanta.Desktop/org.verdanta.Desktop.socket" ] && echo yes)"

if [ "$failures" -ne 0 ]; then
  echo "--- the first process said:" >&2
  cat "$root/first.err" >&2
  exit 1
fi
echo "start-up: all checks passed"
