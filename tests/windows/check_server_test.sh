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

# Before the CA is trusted the valid server is a stranger too.
expect "https://localhost:$valid" 1 "$no_secure"
"$WINE" "$trust_root" "$work/certs/ca.pem"

expect "https://localhost:$valid" 0 "{\"origin\":\"https://localhost:$valid\",$answer"
expect "LOCALHOST:$valid/login" 0 "{\"origin\":\"https://localhost:$valid\",$answer"
expect "https://localhost:$self_signed" 1 "$no_secure"
expect "https://localhost:$expired" 1 "$no_secure"
expect "https://localhost:$wrong_host" 1 "$no_secure"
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

# Nothing listens on a port the server held and gave back.
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
expect "https://localhost:$valid" 1 "$no_secure"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
