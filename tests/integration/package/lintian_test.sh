#!/usr/bin/env bash
# lintian finds no error in the package.
# Usage: lintian_test.sh PACKAGE_FOLDER
set -euo pipefail
if ! command -v lintian >/dev/null; then
  exec "$(dirname "$0")/../../support/missing.sh" "lintian"
fi
package=$(echo "$1"/verdanta_*.deb)
# Every finding is shown; only errors fail the test.
lintian --fail-on error --display-info "$package"
echo "lintian: no errors in $(basename "$package")"
