#!/usr/bin/env bash
# lintian finds nothing in the package, down to its pedantic and informational tags (among them
# the hardening of the program).
# Usage: lintian_test.sh PACKAGE_FOLDER
set -euo pipefail
if ! command -v lintian >/dev/null; then
  exec "$(dirname "$0")/../../support/missing.sh" "lintian"
fi
package=$(echo "$1"/verdanta_*.deb)
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$package"
echo "lintian: nothing found in $(basename "$package")"
