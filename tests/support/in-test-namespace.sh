#!/usr/bin/env bash
# Runs a test command inside the end-to-end namespace (tools/e2e-namespace.sh) with a fresh test
# CA that the namespace trusts; VERDANTA_TEST_CERTS names the folder of tools/test-certs.sh.
# Without root the test is skipped (exit 77), and fails under CI=true.
# Usage: tests/support/in-test-namespace.sh COMMAND [ARG...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  exec "$root/tests/support/missing.sh" "root ($1 runs in private namespaces)"
fi
certs=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-test-certs.XXXXXX")
trap 'rm -rf "$certs"' EXIT
"$root/tools/test-certs.sh" "$certs" >/dev/null
status=0
VERDANTA_TEST_CERTS=$certs "$root/tools/e2e-namespace.sh" "$certs/ca.pem" "$@" || status=$?
exit "$status"
