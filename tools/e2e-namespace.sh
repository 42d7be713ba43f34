#!/usr/bin/env bash
# Runs a command in a private world made for the end-to-end tests and the demo:
#  - its own mount, network and process namespaces (root only): the loopback device is the only
#    network, and every process the command leaves behind ends with it;
#  - /etc overlaid for the command alone: /etc/hosts maps the test names to 127.0.0.1, the system
#    CA bundle also trusts the given test CA, and there is no administrator policy until the
#    command writes /etc/verdanta/policy.json itself;
#  - its own folder of X sockets (unless VERDANTA_SHARED_X11 is set).
# Nothing outside the namespace changes; the overlay's upper layer and the command's temporary
# files live in a memory file system of the namespace (TMPDIR points there).
#
# Usage: tools/e2e-namespace.sh CA_CERT_PEM COMMAND [ARG...]
set -euo pipefail

readonly test_names="server.example other.example"

if [ "${VERDANTA_E2E_NAMESPACE:-}" != inside ]; then
  if [ $# -lt 2 ]; then
    echo "usage: $0 CA_CERT_PEM COMMAND [ARG...]" >&2
    exit 2
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "$0: private namespaces need root" >&2
    exit 2
  fi
  ca=$(realpath "$1")
  shift
  [ -r "$ca" ] || { echo "$0: cannot read the CA certificate $ca" >&2; exit 2; }
  # --kill-child: if unshare itself is killed (a test time-out), the namespace's first process
  # gets SIGKILL and the kernel ends everything else inside with it.
  VERDANTA_E2E_NAMESPACE=inside exec unshare --mount --net --pid --fork --mount-proc \
    --kill-child "$0" "$ca" "$@"
fi

ca=$1
shift
mount --make-rprivate /
ip link set lo up
# getaddrinfo with AI_ADDRCONFIG (the web engine's resolver uses it) returns no IPv4 address while
# 127.0.0.1 is the only one configured; a second loopback address lifts that.
ip addr add 127.0.0.2/32 dev lo

# Private X sockets: an X server started inside (the tests' Xvfb) cannot take over a display of
# another namespace, whose lock file it would see as stale because it cannot see that process.
# The demo on a real desktop keeps the shared folder to reach the user's display.
if [ -z "${VERDANTA_SHARED_X11:-}" ]; then
  mkdir -p /tmp/.X11-unix
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
fi

# Everything the command writes to temporary folders, and the overlay's upper layer, live in a
# memory file system that disappears with the namespace, also when the command is killed.
layer=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-e2e-world.XXXXXX")
mount -t tmpfs tmpfs "$layer"
mkdir "$layer/upper" "$layer/work" "$layer/tmp"
export TMPDIR=$layer/tmp
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$layer/upper,workdir=$layer/work" /etc

# Writes below go into the upper layer only.
printf '127.0.0.1 localhost\n::1 localhost ip6-localhost ip6-loopback\n127.0.0.1 %s\n' \
  "$test_names" >/etc/hosts
bundle=$(cat /etc/ssl/certs/ca-certificates.crt "$ca")
printf '%s\n' "$bundle" >/etc/ssl/certs/ca-certificates.crt
rm -rf /etc/verdanta

status=0
"$@" || status=$?

umount -l /etc || true
umount -l "$layer" || true
rmdir "$layer" || true
exit "$status"
