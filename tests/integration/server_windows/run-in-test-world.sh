#!/usr/bin/env bash
# Runs a test program in a private world made for server windows: a test CA that the web engine
# and the server check both trust, the test names (server.example, other.example) on 127.0.0.1,
# and a display of its own. The private namespace needs root; elsewhere the tests are skipped
# (and fail under CI=true).
# Usage: run-in-test-world.sh PROGRAM [ARG...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  exec "$root/tests/support/missing.sh" "root (the server-window tests run in a private namespace)"
fi
certs=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-window-certs.XXXXXX")
trap 'rm -rf "$certs"' EXIT
"$root/tools/test-certs.sh" "$certs" >/dev/null 2>&1
VERDANTA_TEST_CERTS=$certs "$root/tools/e2e-namespace.sh" "$certs/ca.pem" \
  xvfb-run -a --server-args="-screen 0 1920x1080x24" "$@"
