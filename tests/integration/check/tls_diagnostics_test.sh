#!/usr/bin/env bash
# The real program's --check-server against the test world's TLS failures: the check's sentence
# stays the first line, the reason follows it, and the chain's fingerprints are those of the
# certificates the server was given, in their order. The test CA is trusted through the
# namespace's system store, as an organisation's own CA would be. Needs root for its namespaces.
# Usage: tls_diagnostics_test.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
program=$(realpath "$1")

if [ -z "${VERDANTA_TEST_CERTS:-}" ]; then
  exec "$root/tests/support/in-test-namespace.sh" "$0" "$program"
fi

. "$root/tests/windows/checks.sh"
certs=$VERDANTA_TEST_CERTS
work=$(mktemp -d)
no_secure="Keine sichere Verbindung möglich. Prüfe Adresse, Netzwerk (ggf. VPN) und das Zertifikat des Servers."

# Starts the test server with certificate NAME and further options; sets $port. Each server
# writes its port into a file of its own, so that no earlier server's port is read.
servers=0
start_server() {
  local name=$1
  shift
  servers=$((servers + 1))
  local out="$work/server-$servers.out"
  /usr/bin/python3 "$root/tools/test-server/verdanta_test_server.py" \
    --cert "$certs/$name.pem" --key "$certs/$name.key" "$@" >"$out" &
  for _ in $(seq 100); do
    if read -r word port <"$out" 2>/dev/null && [ "$word" = PORT ]; then
      return
    fi
    sleep 0.1
  done
  echo "test server $name did not start" >&2
  exit 1
}

# The SHA-256 fingerprint of every certificate in the PEM files, in order, one a line.
fingerprints() {
  local file block=0
  for file in "$@"; do
    awk -v out="$work/block" '/BEGIN CERTIFICATE/ { n++ } n { print > (out n ".pem") }' "$file"
    for part in "$work"/block*.pem; do
      openssl x509 -noout -fingerprint -sha256 -in "$part" | sed 's/^[^=]*=//'
      rm "$part"
    done
  done
}

# Runs the check on server.example:$port; expects exit 1, the sentence, then REASON.
expect_failure() {
  local label=$1 reason=$2
  shift 2
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u https_proxy -u http_proxy XDG_CURRENT_DESKTOP=none \
    "$program" --check-server "server.example:$port" >"$work/out" 2>"$work/err" || status=$?
  check "$label: exit 1, got $status" '[ "$status" = 1 ] && [ ! -s "$work/out" ]'
  check "$label: the sentence first, got $(head -n1 "$work/err")" \
    '[ "$(head -n1 "$work/err")" = "$no_secure" ]'
  check "$label: $reason, got $(sed -n 2p "$work/err")" \
    '[ "$(sed -n 2p "$work/err")" = "TLS-Fehler: $reason" ]'
  local want got
  want=$(fingerprints "$@")
  got=$(sed -n 's/^  SHA-256: //p' "$work/err")
  check "$label: the chain as sent, want [$want], got [$got]" '[ "$got" = "$want" ]'
}

start_server expired
expect_failure expired "Zertifikat abgelaufen" "$certs/expired.pem"
start_server wrong-host
expect_failure wrong-host "Zertifikat gilt nicht für diesen Hostnamen" "$certs/wrong-host.pem"
start_server unknown-issuer
expect_failure unknown-issuer "unbekannter Aussteller (keine vertraute Zertifizierungsstelle)" \
  "$certs/unknown-issuer.pem"
# A server that trusts the CA for its clients completes its own chain with it.
start_server server --require-client-certificate "$certs/ca.pem"
expect_failure client-certificate "TLS-Handshake gescheitert" "$certs/server.pem" "$certs/ca.pem"

# A server the system trusts is accepted, and nothing else is said.
start_server server
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u https_proxy -u http_proxy XDG_CURRENT_DESKTOP=none \
  "$program" --check-server "server.example:$port" >"$work/out" 2>"$work/err" || status=$?
check "the valid server is accepted without a word on standard error, got $status: $(cat "$work/err")" \
  '[ "$status" = 0 ] && [ ! -s "$work/err" ] && grep -q "\"origin\":\"https://server.example:$port\"" "$work/out"'
report
