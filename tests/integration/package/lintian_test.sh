#!/usr/bin/env bash
# lintian finds no error in the package.
# Usage: lintian_test.sh PACKAGE_FOLDER
set -euo pipefail
if ! command -v lintian >/dev/null; then
  echo "lintian is missing: run tools/install-deps.sh" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
package=$(echo "$1"/verdanta_*.deb)
# Every finding is shown; only errors fail the test.
lintian --fail-on error --display-info "$package"
echo "lintian: no errors in $(basename "$package")"
