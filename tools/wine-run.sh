#!/usr/bin/env bash
# Runs a Windows program under Debian's 64-bit Wine in a private, throw-away prefix, quietly.
# The prefix lives in a temporary folder, and its wineserver is stopped when the run ends.
# Usage: tools/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#        tools/wine-run.sh SCRIPT [ARGUMENTS...]   runs SCRIPT in the prefix, with $WINE set
set -euo pipefail
export WINE=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
if ! [ -x "$WINE" ]; then
  echo "wine64 is missing (tools/install-deps.sh installs it)" >&2
  exit 1
fi
prefix=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-wine.XXXXXX")
# No Mono or Gecko installer dialogs, no debug chatter.
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
"$WINE" wineboot --init >/dev/null 2>&1
status=0
case $1 in
  *.exe) "$WINE" "$@" || status=$? ;;
  *) "$@" || status=$? ;;
esac
exit "$status"
