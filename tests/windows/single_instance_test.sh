#!/usr/bin/env bash
# One process per logon session: while the first start shows its dialog about the missing
# WebView2 runtime, a second start hands over to it and ends with 0 at once; the first process,
# still setting up, then fails its start as it would alone (it receives hand-overs only once its
# selection window is shown) and says so on its error output only.
# Usage: tools/wine-run.sh tests/windows/single_instance_test.sh PACKED/verdanta.exe dialog_probe.exe
set -euo pipefail
. "$(dirname "$0")/checks.sh"
program=$1
probe=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-instance.XXXXXX")
first=
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$WINE" "$program" >"$work/first.out" 2>"$work/first.err" &
first=$!
"$WINE" "$probe" --wait Verdanta

second=0
"$WINE" "$program" C:\\somewhere\\file.txt >"$work/second.out" 2>"$work/second.err" ||
  second=$?
"$WINE" "$probe" Verdanta >/dev/null
status=0
wait "$first" || status=$?
first=
said=$(tr -d '\r' <"$work/first.err")

check "the second start ends with 0" '[ "$second" -eq 0 ]'
check "the second start says nothing" '! [ -s "$work/second.out" ] && ! [ -s "$work/second.err" ]'
check "the first process reports its failed start, in one line" \
  '[[ "$said" == "Verdanta konnte nicht gestartet werden: Das Fenster konnte nicht geöffnet werden: Die Laufzeitumgebung Microsoft Edge WebView2 ist nicht installiert."* ]] &&
   [ "$(printf "%s\n" "$said" | wc -l)" -eq 1 ]'
check "the first process ends as a failed start" '[ "$status" -eq 1 ]'
report
