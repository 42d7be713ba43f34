#!/usr/bin/env bash
# The program itself with the stand-in WebView2 runtime, one saved profile and the local test
# server: the first start registers the verdanta: links for the user (also over a registration
# that points elsewhere); the selection page's calls, sent as web messages, get exactly the
# answers the Linux program gives for the same profiles file; the opened server window's first
# load is fenced and falls back to the offline page; a second start with a link hands it over
# and the profile's window goes there.
# Usage: tools/wine-run.sh tests/windows/program_links_test.sh PACKED/verdanta.exe STAND-IN.dll \
#          trust_root.exe LINUX-BUILD/bridge_answer_probe
set -euo pipefail
. "$(dirname "$0")/checks.sh"
program=$1
standin=$2
trust_root=$3
linux_probe=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
# A space in the program's path, which the registered command must quote.
work=$(mktemp -d "${TMPDIR:-/tmp}/verdanta links.XXXXXX")
. "$(dirname "$0")/test_servers.sh"
if ! [ -x "$linux_probe" ]; then
  echo "the Linux build's bridge_answer_probe is missing ($linux_probe): build the Linux tree first" >&2
  exit 1
fi
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }

cp "$program" "$work/verdanta.exe"
cp "$standin" "$work/WebView2Loader.dll"
start_server server
origin="https://localhost:$port"
"$WINE" "$trust_root" "$work/certs/ca.pem"

# One saved profile, the same file for both programs.
id=0123456789abcdef01234567
profiles=$(printf '{\n  "profiles": [\n    {\n      "id": "%s",\n      "name": "Büro",\n      "color": "green",\n      "origin": "%s",\n      "instanceId": "0123456789abcdef0123456789abcdef"\n    }\n  ],\n  "pendingDelete": []\n}' "$id" "$origin")
roaming=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming | grep -v /Public/ | head -n 1)
mkdir -p "$roaming/org.verdanta.Desktop" "$work/linux/config/org.verdanta.Desktop"
printf '%s' "$profiles" >"$roaming/org.verdanta.Desktop/profiles.json"
printf '%s' "$profiles" >"$work/linux/config/org.verdanta.Desktop/profiles.json"

calls=('{"command":"state","args":{}}'
       '{"command":"open_profile","args":{"id":"ffffffffffffffffffffffff"}}'
       '{"command":"state","args":{}}'
       "{\"command\":\"open_profile\",\"args\":{\"id\":\"$id\"}}")
printf '%s\n' "${calls[@]}" |
  XDG_CONFIG_HOME=$work/linux/config XDG_DATA_HOME=$work/linux/data \
    "$linux_probe" "$work/certs/ca.pem" >"$work/linux.answers"

# A registration of the scheme left by another copy of the program.
scheme='HKCU\Software\Classes\verdanta'
"$WINE" reg add "$scheme\\shell\\open\\command" /ve /d '"C:\elsewhere\verdanta.exe" "%1"' /f \
  >/dev/null 2>&1

journal=$work/journal.txt
actions=$work/actions.txt
: >"$actions"
export WEBVIEW2_STANDIN_JOURNAL=$(windows_path "$journal")
export WEBVIEW2_STANDIN_ACTIONS=$(windows_path "$actions")
# Waits for a line of the journal that holds $1, up to a ceiling that only a failure reaches: a
# loaded machine makes Wine's first starts and the server check slow.
wait_for() {
  for _ in $(seq 300); do
    [ -f "$journal" ] && grep -qF -- "$1" "$journal" && return 0
    sleep 0.1
  done
  return 1
}
# The server refuses the window's first load.
echo "outcome $origin/ 0 12 0" >>"$actions"

"$WINE" "$work/verdanta.exe" >"$work/first.out" 2>"$work/first.err" &
pids+=($!)
loaded=0
wait_for "view 0: NavigationCompleted verdanta://app/index.html success 1" || loaded=$?
check "the selection window loads its page" '[ "$loaded" -eq 0 ]'

command=$("$WINE" reg query "$scheme\\shell\\open\\command" /ve 2>/dev/null | tr -d '\r')
protocol=$("$WINE" reg query "$scheme" /v "URL Protocol" 2>/dev/null | tr -d '\r')
check "the links start this program with the link, both quoted" \
  '[[ "$command" == *"REG_SZ    \"$(windows_path "$work")\\verdanta.exe\" \"%1\"" ]]'
check "the scheme is a URL protocol" '[[ "$protocol" == *"URL Protocol    REG_SZ"* ]]'

# The page's calls, one after the other, as web messages from the asset origin. The last one
# opens the profile and closes the selection window, so that its answer reaches no page: on
# Linux as here, the command's answer is success, and the window goes without an error answer.
last=${#calls[@]}
for i in "${!calls[@]}"; do
  n=$((i + 1))
  echo "post 0 verdanta://app/index.html {\"id\":$n,${calls[$i]#\{}" >>"$actions"
  linux=$(sed -n "${n}p" "$work/linux.answers")
  if [ "$n" -eq "$last" ]; then
    closed=0
    wait_for "view 0: Close" || closed=$?
    check "the opening call succeeds on Linux and closes the selection window here" \
      '[ "$linux" = "{\"ok\":null}" ] && [ "$closed" -eq 0 ] &&
       ! grep -qF "view 0: PostWebMessageAsJson {\"id\":$n," "$journal"'
    continue
  fi
  answered=0
  wait_for "view 0: PostWebMessageAsJson {\"id\":$n," || answered=$?
  windows=$(grep -F "view 0: PostWebMessageAsJson {\"id\":$n," "$journal" |
              sed -n "1s/^view 0: PostWebMessageAsJson {\"id\":$n,/{/p" || true)
  check "call $n is answered as on Linux: ${calls[$i]}" \
    '[ "$answered" -eq 0 ] && [ "$windows" = "$linux" ]'
  [ "$windows" = "$linux" ] || printf '  Windows: %s\n  Linux:   %s\n' "$windows" "$linux" >&2
done

offline=0
wait_for "view 1: NavigationCompleted verdanta://app/offline.html#$origin success 1" || offline=$?
check "the server window's refused first load ends on the offline page" '[ "$offline" -eq 0 ]'
check "the server window's first load went through the fence" \
  'grep -qxF "view 1: NavigationStarting $origin/" "$journal" &&
   [ "$(grep -n "^view 1: " "$journal" | grep -m1 -F "Navigate " | cut -d: -f1)" -gt \
     "$(grep -n "^view 1: " "$journal" | grep -m1 -F "AddWebResourceRequestedFilter" | cut -d: -f1)" ]'
echo "navigate 1 https://other.example/ 0" >>"$actions"
refused=0
wait_for "view 1: cancelled https://other.example/" || refused=$?
check "a foreign address without a gesture is refused" '[ "$refused" -eq 0 ]'

second=0
# A path beyond any single-byte code page, handed over and navigated to as the text it is.
"$WINE" "$work/verdanta.exe" "verdanta:$origin/mail/4711/Ελλάδα" >"$work/second.out" \
  2>"$work/second.err" || second=$?
check "the second start ends with 0" '[ "$second" -eq 0 ]'
went=0
wait_for "view 1: Navigate $origin/mail/4711/%CE%95%CE%BB%CE%BB%CE%AC%CE%B4%CE%B1" || went=$?
check "the profile's window goes to the handed-over address" '[ "$went" -eq 0 ]'
check "no other window was made" '! grep -q "^view 2: " "$journal"'
check "the first says nothing on its error output" '! [ -s "$work/first.err" ]'
[ "$failures" -eq 0 ] || { echo "journal:" >&2; cat "$journal" >&2; cat "$work/first.err" >&2; }
report
