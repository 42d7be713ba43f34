#!/usr/bin/env bash
# What the Windows program carries besides code: its icon in six sizes of 32 bits, its version
# block and its side-by-side manifest, read back from the packed program under Wine.
# Usage: tools/wine-run.sh tests/windows/resources_test.sh PACKED/verdanta.exe resources_probe.exe \
#          PROGRAM_NAME VERSION VENDOR COPYRIGHT
set -euo pipefail
. "$(dirname "$0")/checks.sh"
got=$("$WINE" "$2" "$1" | tr -d '\r')
expected="icon 16x16 32
icon 24x24 32
icon 32x32 32
icon 48x48 32
icon 64x64 32
icon 256x256 32
ProductName=$3
FileDescription=$3
FileVersion=$4
ProductVersion=$4
CompanyName=$5
LegalCopyright=$6
Comments=SPDX-License-Identifier: Apache-2.0
manifest Common-Controls 6.0.0.0"
check "the program's resources" '[ "$got" = "$expected" ]'
[ "$failures" -eq 0 ] || printf 'got:\n%s\n' "$got" >&2
report
