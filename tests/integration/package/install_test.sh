#!/usr/bin/env bash
# Installs the package with apt into a private copy of the system (overlays on /usr, /var and
# /etc in namespaces of its own, no network but loopback), runs the installed program's two
# diagnostics against the local test server, removes the package and checks that none of its
# files is left. Every dependency must already be installed here: the namespace has no network.
# Needs root for its namespaces.
# Usage: install_test.sh PACKAGE_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)

if [ -z "${VERDANTA_TEST_CERTS:-}" ]; then
  exec "$root/tests/support/in-test-namespace.sh" "$0" "$(realpath "$(echo "$1"/verdanta_*.deb)")"
fi

# Inside the namespace, /etc is already a private layer; /usr and /var become ones too.
package=$1
certs=$VERDANTA_TEST_CERTS
layers=$(mktemp -d)
for dir in usr var; do
  mkdir "$layers/$dir-upper" "$layers/$dir-work"
  mount -t overlay overlay \
    -o "lowerdir=/$dir,upperdir=$layers/$dir-upper,workdir=$layers/$dir-work" "/$dir"
done

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect() {  # expect DESCRIPTION EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

if dpkg-query -W -f='${db:Status-Status}' verdanta 2>/dev/null | grep -q installed; then
  echo "verdanta is installed on this machine already; the test needs a machine without it" >&2
  exit 1
fi
# The package's paths that are not on the system yet must all be gone after the removal.
mapfile -t new_paths < <(dpkg-deb --fsys-tarfile "$package" | tar -t | sed 's|^\./|/|; s|/$||' |
  grep -v '^/\?$' | while read -r path; do [ -e "$path" ] || echo "$path"; done)

apt-get install -y "$package" >"$layers/install.log" 2>&1 ||
  { cat "$layers/install.log" >&2; echo "FAIL: apt could not install the package" >&2; exit 1; }

expect "installed program" /usr/bin/verdanta "$(command -v verdanta)"
expect "libraries the program needs" "" "$(ldd /usr/bin/verdanta | grep 'not found' || true)"
for file in /usr/share/applications/org.verdanta.Desktop.desktop \
  /usr/share/metainfo/org.verdanta.Desktop.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/org.verdanta.Desktop.svg \
  /usr/share/icons/hicolor/256x256/apps/org.verdanta.Desktop.png \
  /usr/share/man/man1/verdanta.1.gz /usr/share/doc/verdanta/copyright \
  /usr/share/doc/verdanta/changelog.gz /usr/share/doc/verdanta/examples/policy.json; do
  [ -s "$file" ] || fail "$file is not installed"
done
expect "manual page" /usr/share/man/man1/verdanta.1.gz "$(man -w verdanta)"

# The installed program, as a user would run it, with a home of its own.
export HOME=$layers/home
mkdir -p "$HOME"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY XDG_CURRENT_DESKTOP DISPLAY WAYLAND_DISPLAY
/usr/bin/python3 "$root/tools/test-server/verdanta_test_server.py" \
  --cert "$certs/server.pem" --key "$certs/server.key" >"$layers/server.out" &
for _ in $(seq 100); do
  read -r word port <"$layers/server.out" 2>/dev/null && [ "$word" = PORT ] && break
  sleep 0.1
done
[ "${word:-}" = PORT ] || { echo "FAIL: the test server did not start" >&2; exit 1; }

expect "no policy" '{"policy":"none"}' "$(verdanta --print-policy)"
mkdir -p /etc/verdanta
cp /usr/share/doc/verdanta/examples/policy.json /etc/verdanta/policy.json
expect "the example policy" \
  '{"policy":"managed","origin":"https://verdanta.example.org","name":"Firma","color":"green"}' \
  "$(verdanta --print-policy)"
rm -r /etc/verdanta

expect "check of the test server" \
  "{\"origin\":\"https://server.example:$port\",\"name\":\"Testserver\",\"version\":\"1.0.0\",\"instanceId\":\"0123456789abcdef0123456789abcdef\"}" \
  "$(verdanta --check-server "server.example:$port")"
status=0
message=$(verdanta --check-server http://server.example 2>&1 >/dev/null) || status=$?
expect "check of an http address: exit status" 1 "$status"
expect "check of an http address: message" "Nur verschlüsselte Adressen (https://) sind erlaubt." \
  "$message"

apt-get remove -y verdanta >"$layers/remove.log" 2>&1 ||
  { cat "$layers/remove.log" >&2; echo "FAIL: apt could not remove the package" >&2; exit 1; }
expect "package state after the removal" "" \
  "$(dpkg-query -W -f='${db:Status-Status}' verdanta 2>/dev/null | grep -v not-installed || true)"
for path in "${new_paths[@]}"; do
  [ ! -e "$path" ] || fail "$path is left after the removal"
done
[ "${#new_paths[@]}" -gt 0 ] || fail "the package brought no file of its own"

[ "$failures" -eq 0 ] || exit 1
echo "package: installed, both diagnostics work, nothing left after the removal"
