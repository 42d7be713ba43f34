#!/usr/bin/env bash
# `make demo`: try the client against a local Verdanta test server, no server of your own needed.
# A throw-away CA signs the test server's certificate; only a private namespace made for the demo
# trusts it and resolves server.example to 127.0.0.1 (tools/e2e-namespace.sh, needs root). Your own
# settings stay untouched: the client runs with a temporary home.
# With a display the client opens there; without one it runs under Xvfb, walks the typical road by
# itself, in the light and the dark theme, and writes pictures of each step into BUILD/demo/.
# Usage: tools/demo.sh [BUILD]
set -euo pipefail
build=$(realpath -m "${1:-build}")
cd "$(dirname "$0")/.."
root=$PWD
program=$build/src/main/verdanta-automation
output=$build/demo

if [ "$(id -u)" -ne 0 ]; then
  echo "The demo needs root: it makes a private namespace in which the test CA is trusted." >&2
  exit 1
fi
[ -x "$program" ] || { echo "No client at $program: run make build first." >&2; exit 1; }
[ -d tests/e2e/node_modules/selenium-webdriver ] || tools/install-deps.sh

mkdir -p "$output"
certs=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-demo-certs.XXXXXX")
trap 'rm -rf "$certs"' EXIT
tools/test-certs.sh "$certs" >/dev/null

display=
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  display=$DISPLAY
  echo "Starting the client on $DISPLAY."
else
  echo "No display found: walking the road under Xvfb; pictures go to $output."
fi

cd tests/e2e
VERDANTA_BINARY=$program VERDANTA_E2E_CERTS=$certs VERDANTA_E2E_OUTPUT=$output \
  VERDANTA_DEMO_DISPLAY=$display VERDANTA_SHARED_X11=$display "$root/tools/e2e-namespace.sh" "$certs/ca.pem" node demo.mjs
