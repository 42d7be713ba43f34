#!/usr/bin/env bash
# The program itself with the stand-in WebView2 runtime beside it, in a folder of the test's own:
# the selection window comes up with its page from the asset origin and the bridge, and a second
# start hands over to the first, which brings its window forward. The first start registers the
# verdanta: links for the user, where nothing was registered before.
# Usage: tools/wine-run.sh tests/windows/program_standin_test.sh PACKED/verdanta.exe STAND-IN.dll
set -euo pipefail
. "$(dirname "$0")/checks.sh"
program=$1
standin=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-standin.XXXXXX")
first=
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$program" "$work/verdanta.exe"
cp "$standin" "$work/WebView2Loader.dll"
journal=$work/journal.txt
# Wine's drive Z: is the root of the file system.
export WEBVIEW2_STANDIN_JOURNAL="Z:${journal//\//\\}"

# Waits up to ten seconds for a line of the journal.
wait_for() {
  for _ in $(seq 100); do
    [ -f "$journal" ] && grep -qxF "$1" "$journal" && return 0
    sleep 0.1
  done
  return 1
}

"$WINE" "$work/verdanta.exe" >"$work/first.out" 2>"$work/first.err" &
first=$!
loaded=0
wait_for "view 0: NavigationCompleted verdanta://app/index.html success 1 status 0 http 200" ||
  loaded=$?
check "the selection window loads its page" '[ "$loaded" -eq 0 ]'
check "the page is served from the asset origin" \
  'grep -q "^view 0: served verdanta://app/index.html 200 " "$journal"'
check "the page gets the bridge" \
  'grep -q "^view 0: AddScriptToExecuteOnDocumentCreated" "$journal" &&
   grep -qxF "view 0: IsWebMessageEnabled 1" "$journal"'
focused=$(grep -c "^view 0: MoveFocus " "$journal" || true)
command=$("$WINE" reg query 'HKCU\Software\Classes\verdanta\shell\open\command' /ve 2>/dev/null |
            tr -d '\r' || true)
work_folder=${work//\//\\}
check "the links are registered to start this program" \
  '[[ "$command" == *"REG_SZ    \"Z:$work_folder\\verdanta.exe\" \"%1\"" ]]'

second=0
"$WINE" "$work/verdanta.exe" >"$work/second.out" 2>"$work/second.err" || second=$?
check "the second start ends with 0" '[ "$second" -eq 0 ]'
forward=1
for _ in $(seq 100); do
  [ "$(grep -c "^view 0: MoveFocus " "$journal" || true)" -gt "$focused" ] && forward=0 && break
  sleep 0.1
done
check "the first brings its window forward" '[ "$forward" -eq 0 ]'
check "only one view was made" '! grep -q "^view 1: " "$journal"'
check "the first says nothing on its error output" '! [ -s "$work/first.err" ]'
[ "$failures" -eq 0 ] || { echo "journal:" >&2; cat "$journal" >&2; cat "$work/first.err" >&2; }
report
