#!/usr/bin/env bash
# Runs a test program beside a private Secret Service: GNOME Keyring on a private session bus,
# its keyring in a temporary home, unlocked with a throw-away password. Everything ends with it.
# Usage: with-secret-service.sh PROGRAM [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
for tool in dbus-run-session gnome-keyring-daemon dbus-send; do
  command -v "$tool" >/dev/null || exec "$root/tests/support/missing.sh" "$tool"
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME=$home XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime
exec dbus-run-session -- bash -c '
  printf throw-away | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
  keyring=$!
  trap "kill $keyring 2>/dev/null; wait $keyring 2>/dev/null" EXIT
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true" && break
    sleep 0.1
  done
  "$@"
' with-secret-service "$@"
