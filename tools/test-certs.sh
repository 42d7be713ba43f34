#!/usr/bin/env bash
# Makes a throw-away test CA and server certificates for the local test server, at test time.
# Nothing is installed anywhere; tests hand ca.pem to the check through its test-facing setup.
# Usage: tools/test-certs.sh FOLDER
# Writes into FOLDER (each NAME.pem with NAME.key):
#   ca.pem           the test CA
#   server           signed by the CA for server.example, other.example, localhost, 127.0.0.1
#   self-signed      the same names, signed by itself
#   expired          signed by the CA, valid only in January 2020
#   not-yet-valid    signed by the CA, valid only from a year from now
#   wrong-host       signed by the CA, for wrong.example only
#   unknown-issuer   the usual names, signed by other-ca (not trusted), which the file holds too
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
work=$(mktemp -d "$PWD/.work.XXXXXX")
trap 'rm -rf "$work"' EXIT

names="DNS:server.example,DNS:other.example,DNS:localhost,IP:127.0.0.1"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1" 2>/dev/null; }
extensions() {
  printf '%s\n' "subjectAltName=$1" "extendedKeyUsage=serverAuth" "basicConstraints=CA:FALSE" \
    "keyUsage=digitalSignature" >"$work/$2.ext"
}

key ca.key
openssl req -x509 -new -key ca.key -days 30 -subj "/CN=Verdanta Test CA" -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"

# Signs NAME.key for SUBJECT_ALT_NAMES with the CA, by `openssl ca` because only it sets dates.
sign() {
  local name=$1 alt=$2 start=$3 end=$4
  key "$name.key"
  openssl req -new -key "$name.key" -subj "/CN=$name" -out "$work/$name.csr"
  extensions "$alt" "$name"
  cat >"$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $work/index.txt
new_certs_dir = $work
serial = $work/serial
default_md = sha256
policy = anything
copy_extensions = none
[anything]
commonName = supplied
CNF
  : >"$work/index.txt"
  openssl rand -hex 16 >"$work/serial"
  openssl ca -batch -config "$work/ca.cnf" -cert ca.pem -keyfile ca.key -in "$work/$name.csr" \
    -startdate "$start" -enddate "$end" -extfile "$work/$name.ext" -notext -out "$name.pem" \
    2>/dev/null
}

now=$(date -u -d '-1 day' +%Y%m%d%H%M%SZ)
later=$(date -u -d '+30 days' +%Y%m%d%H%M%SZ)
sign server "$names" "$now" "$later"
sign expired "$names" 20200101000000Z 20200131000000Z
sign not-yet-valid "$names" "$(date -u -d '+1 year' +%Y%m%d%H%M%SZ)" \
  "$(date -u -d '+1 year 30 days' +%Y%m%d%H%M%SZ)"
sign wrong-host "DNS:wrong.example" "$now" "$later"

# A second CA that nobody trusts: the server sends it along, as a chain of two.
key other-ca.key
openssl req -x509 -new -key other-ca.key -days 30 -subj "/CN=Verdanta Other CA" -out other-ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
key unknown-issuer.key
openssl req -new -key unknown-issuer.key -subj "/CN=unknown-issuer" -out "$work/unknown-issuer.csr"
extensions "$names" unknown-issuer
openssl x509 -req -in "$work/unknown-issuer.csr" -CA other-ca.pem -CAkey other-ca.key \
  -CAcreateserial -CAserial "$work/other-ca.srl" -days 30 -extfile "$work/unknown-issuer.ext" \
  -out "$work/unknown-issuer.pem" 2>/dev/null
cat "$work/unknown-issuer.pem" other-ca.pem >unknown-issuer.pem

key self-signed.key
extensions "$names" self-signed
openssl req -x509 -new -key self-signed.key -days 30 -subj "/CN=server.example" \
  -extensions v3 -config <(printf '[req]\ndistinguished_name=dn\n[dn]\n[v3]\n'; cat "$work/self-signed.ext") \
  -out self-signed.pem
