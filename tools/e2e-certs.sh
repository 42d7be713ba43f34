#!/usr/bin/env bash
# Makes a throw-away CA and, signed by it, a server certificate for server.example and
# other.example, for the end-to-end tests and the demo. Nothing is installed anywhere: only
# tools/e2e-namespace.sh trusts the CA, inside its private namespace.
# Usage: tools/e2e-certs.sh FOLDER   (writes ca.pem, server.pem, server.key)
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj "/CN=Verdanta Test CA" -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -subj "/CN=server.example" -keyout server.key -out server.csr 2>/dev/null
printf '%s\n' "subjectAltName=DNS:server.example,DNS:other.example" \
  "extendedKeyUsage=serverAuth" "basicConstraints=CA:FALSE" >server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext ca.srl ca.key
