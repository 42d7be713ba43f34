#!/usr/bin/env bash
# Runs one end-to-end scenario file: makes a throw-away test CA and a server certificate for the
# test names, then runs the scenario with node's test runner inside a private namespace in which
# that CA is trusted (tools/e2e-namespace.sh).
# Usage: tests/e2e/run-scenario.sh PROGRAM OUTPUT_DIR SCENARIO_FILE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=$(realpath "$1")
output=$(realpath -m "$2")
scenario=$(realpath "$3")

if [ "$(id -u)" -ne 0 ]; then
  exec "$root/tests/support/missing.sh" "root (end-to-end scenarios run in a private namespace)"
fi
if ! [ -d "$here/node_modules/selenium-webdriver" ]; then
  echo "tests/e2e/node_modules is missing: run tools/install-deps.sh" >&2
  exit 1
fi

certs=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-e2e-certs.XXXXXX")
trap 'rm -rf "$certs"' EXIT
"$root/tools/test-certs.sh" "$certs" >/dev/null

rm -rf "$output"
mkdir -p "$output"
cd "$here"
VERDANTA_BINARY=$program VERDANTA_E2E_CERTS=$certs VERDANTA_E2E_OUTPUT=$output \
  "$root/tools/e2e-namespace.sh" "$certs/ca.pem" \
  node --test --test-concurrency=1 "$scenario"
