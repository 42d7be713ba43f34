#!/usr/bin/env bash
# The Windows program's server check (WinHTTP) against the local test server on 127.0.0.1, run
# inside a private Wine prefix by tools/wine-run.sh. The test CA is trusted only through the
# prefix's machine root store, the system store of this test world.
# Usage: tools/wine-run.sh tests/windows/check_server_test.sh verdanta.exe trust_root.exe
set -euo pipefail
program=$1
trust_root=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-check.XXXXXX")
. "$(dirname "$0")/test_servers.sh"

behave() {
  printf '%s' "$2" >"$work/$1.json.new"
  mv "$work/$1.json.new" "$work/$1.json"
}

failures=0
passed=0
# Runs the check on ADDRESS and compares exit status and output (stdout, else stderr).
expect() {
  local address=$1 status=$2 expected=$3 got=0
  "$WINE" "$program" --check-server "$address" >"$work/out" 2>"$work/err" || got=$?
  local output
  output=$(tr -d '\r' <"$work/out"; tr -d '\r' <"$work/err")
  if [ "$got" = "$status" ] && [ "$output" = "$expected" ]; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    printf 'FAIL %s\n  expected (%s): %s\n  got      (%s): %s\n' \
      "$address" "$status" "$expected" "$got" "$output" >&2
  fi
}

# Runs the check on ADDRESS, which fails in TLS: exit 1, the sentence exactly as on any failure,
# a reason (Wine names none but the handshake, so only its line is checked), then the chain as
# the server sent it, certificate by certificate from the PEM files, each described by openssl
# (without PEM files the chain is not looked at).
expect_tls_failure() {
  local address=$1 got=0
  shift
  "$WINE" "$program" --check-server "$address" >"$work/out" 2>"$work/err" || got=$?
  tr -d '\r' <"$work/err" >"$work/err.text"
  local expected="" chain_seen=true
  if [ $# -gt 0 ]; then
    expected=$(described_chain "$@")
    [ "$(sed -n '/^Zertifikatskette, wie vom Server gesandt:$/,$p' "$work/err.text")" = "$expected" ] ||
      chain_seen=false
  fi
  if [ "$got" = 1 ] && [ ! -s "$work/out" ] && [ "$(sed -n 1p "$work/err.text")" = "$no_secure" ] &&
    sed -n 2p "$work/err.text" | grep -q '^TLS-Fehler: ' && $chain_seen; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    printf 'FAIL TLS failure of %s (%s)\n  expected chain:\n%s\n  got:\n%s\n' \
      "$address" "$got" "$expected" "$(cat "$work/err.text")" >&2
  fi
}

# The chain's lines for the certificates in the PEM files, in order, as openssl reads them.
described_chain() {
  echo "Zertifikatskette, wie vom Server gesandt:"
  local file part number=0
  for file in "$@"; do
    awk -v out="$work/block" '/BEGIN CERTIFICATE/ { n++ } n { print > (out n ".pem") }' "$file"
    for part in "$work"/block*.pem; do
      number=$((number + 1))
      field() { openssl x509 -noout "-$1" -nameopt RFC2253 -in "$part" | sed 's/^[^=]*=//'; }
      moment() { date -u -d "$(field "$1")" '+%Y-%m-%d %H:%M:%S UTC'; }
      printf 'Zertifikat %s: %s\n  Aussteller: %s\n  Gültig von: %s\n  Gültig bis: %s\n' \
        "$number" "$(field subject)" "$(field issuer)" "$(moment startdate)" "$(moment enddate)"
      printf '  SHA-256: %s\n' "$(openssl x509 -noout -fingerprint -sha256 -in "$part" | sed 's/^[^=]*=//')"
      rm "$part"
    done
  done
}

no_secure="Keine sichere Verbindung möglich. Prüfe Adresse, Netzwerk (ggf. VPN) und das Zertifikat des Servers."
no_server="Unter dieser Adresse antwortet kein Verdanta-Server."
answer='"name":"Testserver","version":"1.0.0","instanceId":"0123456789abcdef0123456789abcdef"}'

start_server server
valid=$port
start_server self-signed
self_signed=$port
start_server expired
expired=$port
start_server wrong-host
wrong_host=$port
start_server unknown-issuer
unknown_issuer=$port
# A name of several parts, written from its most specific part on, as on every system.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj "/C=DE/O=Verdanta \"Test\", Inc./OU=Check/CN=localhost" -keyout "$work/certs/named.key" \
  -out "$work/certs/named.pem" 2>/dev/null
start_server named
named=$port
# A server that wants a client certificate, which the check never sends.
cp "$work/certs/server.pem" "$work/certs/client-auth.pem"
cp "$work/certs/server.key" "$work/certs/client-auth.key"
start_server client-auth --require-client-certificate "$work/certs/ca.pem"
client_auth=$port

# Before the CA is trusted the valid server is a stranger too.
expect_tls_failure "https://localhost:$valid" "$work/certs/server.pem"
"$WINE" "$trust_root" "$work/certs/ca.pem"

expect "https://localhost:$valid" 0 "{\"origin\":\"https://localhost:$valid\",$answer"
expect "LOCALHOST:$valid/login" 0 "{\"origin\":\"https://localhost:$valid\",$answer"
expect_tls_failure "https://localhost:$self_signed" "$work/certs/self-signed.pem"
expect_tls_failure "https://localhost:$expired" "$work/certs/expired.pem"
expect_tls_failure "https://localhost:$wrong_host" "$work/certs/wrong-host.pem"
expect_tls_failure "https://localhost:$unknown_issuer" "$work/certs/unknown-issuer.pem"
expect_tls_failure "https://localhost:$named" "$work/certs/named.pem"
# Wine's WinHTTP hands over no certificate of a server that wants a client certificate, on
# either request, so only the reason's line is looked at here.
expect_tls_failure "https://localhost:$client_auth"
expect "http://localhost:$valid" 1 "Nur verschlüsselte Adressen (https://) sind erlaubt."

# The request: one GET of /api/instance over HTTP/1.1 with the program's own headers only.
python3 - "$work/server.log" <<'PY' || failures=$((failures + 1))
import json, sys
request = [json.loads(line) for line in open(sys.argv[1]) if '"method"' in line][-1]
headers = {name.lower(): value for name, value in request["headers"]}
problems = []
if (request["method"], request["target"], request["version"]) != ("GET", "/api/instance", "HTTP/1.1"):
    problems.append(f"request line {request}")
if headers.get("user-agent") != "Verdanta-Windows/0.3.0":
    problems.append(f"user agent {headers.get('user-agent')}")
if headers.get("accept") != "*/*":
    problems.append(f"accept {headers.get('accept')}")
for unwanted in ("cookie", "accept-encoding"):
    if unwanted in headers:
        problems.append(f"{unwanted}: {headers[unwanted]}")
if problems:
    sys.exit("FAIL request headers: " + "; ".join(problems))
PY

address="https://localhost:$valid"
while IFS='|' read -r behaviour status expected; do
  behave server "$behaviour"
  expect "$address" "$status" "$expected"
done <<EOF_CASES
{"status": 404}|1|Keine Server-Auskunft gefunden. Entweder läuft hier kein Verdanta, oder der Server muss zuerst aktualisiert werden.
{"status": 301, "location": "https://other.example/"}|1|Der Server leitet auf eine andere Adresse weiter. Bitte gib die endgültige Adresse ein.
{"status": 503}|1|Der Server meldet einen Fehler (503).
{"status": 204, "body": ""}|1|$no_server
{"padTo": 16384}|0|{"origin":"$address",$answer
{"padTo": 16385}|1|$no_server
{"answer": {"protocol": 2}}|1|Der Server ist neuer als dieses Programm. Bitte aktualisiere Verdanta für Windows.
{"answer": {"instanceId": "0123456789ABCDEF0123456789ABCDEF"}, "headers": {"Set-Cookie": "a=b"}}|0|{"origin":"$address",$answer
{"behaviour": "close-mid-body"}|1|Die Antwort des Servers brach ab.
{"behaviour": "huge", "size": 67108864}|1|$no_server
{"behaviour": "silent"}|1|Der Server antwortet nicht (Zeitüberschreitung).
{"behaviour": "stall-body"}|1|Die Antwort des Servers brach ab.
EOF_CASES

# Nothing listens on a port the server held and gave back: no TLS failure, nothing more said.
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
expect "https://localhost:$valid" 1 "$no_secure"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
