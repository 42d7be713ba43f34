#!/usr/bin/env bash
# The packed program started where no WebView2 runtime is installed (Wine has none): it shows
# its dialog about the missing runtime with the download link, and after the dialog is closed it
# ends as a failed start, with the reason on the error output.
# Usage: tools/wine-run.sh tests/windows/missing_runtime_test.sh PACKED/verdanta.exe dialog_probe.exe
set -euo pipefail
. "$(dirname "$0")/checks.sh"
program=$1
probe=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-runtime.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$WINE" "$program" >"$work/out" 2>"$work/err" &
pid=$!
probe_status=0
"$WINE" "$probe" Verdanta >"$work/dialog" || probe_status=$?
status=0
wait "$pid" || status=$?
dialog=$(tr -d '\r' <"$work/dialog")
error=$(tr -d '\r' <"$work/err")

check "the dialog appears" '[ "$probe_status" -eq 0 ]'
check "it names what is missing" '[[ "$dialog" == *"Microsoft Edge WebView2 fehlt"* ]]'
check "it links the download page" \
  '[[ "$dialog" == *"https://developer.microsoft.com/microsoft-edge/webview2/"* ]]'
check "the start fails" '[ "$status" -eq 1 ]'
check "the error output says why" '[[ "$error" == "Verdanta konnte nicht gestartet werden: Das Fenster konnte nicht geöffnet werden: Die Laufzeitumgebung Microsoft Edge WebView2 ist nicht installiert."* ]]'
if [ "$failures" -ne 0 ]; then
  printf 'dialog:\n%s\nerror output:\n%s\n' "$dialog" "$error" >&2
fi
report
