#!/usr/bin/env bash
# The real program's server check takes the proxy the desktop gives, as its windows do. The
# test server runs in a network namespace of its own; the only way there is a local tunnelling
# proxy. The check, and a shell window beside it, must reach the server exactly when the desktop's
# settings (GNOME's proxy settings, or elsewhere the proxy variables) lead through that proxy.
# Needs root for its namespaces.
# Usage: desktop_proxy_test.sh PROGRAM WINDOW_LOAD_PROBE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
program=$(realpath "$1")
probe=$(realpath "$2")

if [ -z "${VERDANTA_TEST_CERTS:-}" ]; then
  exec "$root/tests/support/in-test-namespace.sh" "$0" "$program" "$probe"
fi

# Inside the namespace: everything started here ends with it.
certs=$VERDANTA_TEST_CERTS
work=$(mktemp -d)

# Waits (up to 30 s) for the "PORT n" line a server writes first, and prints n.
port_of() {
  for _ in $(seq 300); do
    if read -r word port <"$1" 2>/dev/null && [ "$word" = PORT ]; then
      echo "$port"
      return
    fi
    sleep 0.1
  done
  echo "no PORT line in $1" >&2
  exit 1
}

# The server sees only its own loopback device.
unshare --net sh -c 'ip link set lo up && exec "$0" "$@"' \
  /usr/bin/python3 "$root/tools/test-server/verdanta_test_server.py" \
  --cert "$certs/server.pem" --key "$certs/server.key" >"$work/server.out" &
server_pid=$!
server_port=$(port_of "$work/server.out")

/usr/bin/python3 "$here/tunnel_proxy.py" --log "$work/proxy.log" \
  --outward-netns "/proc/$server_pid/ns/net" >"$work/proxy.out" &
proxy_port=$(port_of "$work/proxy.out")
touch "$work/proxy.log"
# A second proxy that wants a login, logging to the same file.
/usr/bin/python3 "$here/tunnel_proxy.py" --log "$work/proxy.log" --login anna:tunnel \
  --outward-netns "/proc/$server_pid/ns/net" >"$work/login-proxy.out" &
login_proxy_port=$(port_of "$work/login-proxy.out")

# The windows' display, on a number that Xvfb picks among the free ones.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.err" &
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.err" >&2; exit 1; }
display=:$(head -n1 "$work/display")

address=server.example:$server_port
no_route="Keine sichere Verbindung möglich. Prüfe Adresse, Netzwerk (ggf. VPN) und das Zertifikat des Servers."
found="{\"origin\":\"https://server.example:$server_port\",\"name\":\"Testserver\",\"version\":\"1.0.0\",\"instanceId\":\"0123456789abcdef0123456789abcdef\"}"

# GNOME's proxy settings for one case, in a settings file of its own.
desktop_settings() {  # desktop_settings CASE KEYFILE_TEXT
  mkdir -p "$work/$1/glib-2.0/settings"
  printf '%b' "$2" >"$work/$1/glib-2.0/settings/keyfile"
}

# The proxy log lines written since line $1.
proxy_lines_after() {
  tail -n +"$(($1 + 1))" "$work/proxy.log"
}

failures=0
# check_case NAME EXPECTED_TUNNEL [VARIABLE=VALUE...]: runs the check, then a window, with only the
# given proxy variables (and, for GNOME cases, the case's settings file). EXPECTED_TUNNEL is the
# proxy log lines (sorted) both must cause, or "none" where neither may find a way to the server.
check_case() {
  local name=$1 tunnel=$2
  shift 2
  mkdir -p "$work/$name"
  local as_case=(env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY -u no_proxy
    -u NO_PROXY -u XDG_CURRENT_DESKTOP -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/$name"
    XDG_CONFIG_HOME="$work/$name" "$@")
  local lines status=0 out err
  lines=$(wc -l <"$work/proxy.log")
  out=$("${as_case[@]}" "$program" --check-server "$address" 2>"$work/$name.err") || status=$?
  err=$(cat "$work/$name.err")
  local check_lines
  check_lines=$(proxy_lines_after "$lines" | sort -u)
  if [ "$tunnel" = none ]; then
    [ "$status" = 1 ] && [ -z "$out" ] && [ "$err" = "$no_route" ] && [ -z "$check_lines" ] ||
      fail "$name: check: exit $status, stdout [$out], stderr [$err], proxy log [$check_lines]"
  else
    [ "$status" = 0 ] && [ "$out" = "$found" ] && [ "$check_lines" = "$tunnel" ] ||
      fail "$name: check: exit $status, stdout [$out], stderr [$err], proxy log [$check_lines]"
  fi

  lines=$(wc -l <"$work/proxy.log")
  local window window_lines
  window=$("${as_case[@]}" DISPLAY="$display" timeout 60 "$probe" "https://$address/" "$work/$name/data" \
    2>"$work/$name.window.err") || true
  window_lines=$(proxy_lines_after "$lines" | sort -u)
  if [ "$tunnel" = none ]; then
    [[ "$window" == failed* ]] && [ -z "$window_lines" ] ||
      fail "$name: window: [$window], proxy log [$window_lines]"
  else
    [ "$window" = loaded ] && [ "$window_lines" = "$tunnel" ] ||
      fail "$name: window: [$window], proxy log [$window_lines]"
  fi
}
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

gnome=(XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile)
http_proxy_settings="[system/proxy]\nmode='manual'\n\n[system/proxy/https]\nhost='127.0.0.1'\nport=$proxy_port\n"

check_case without-proxy none

desktop_settings gnome-http "$http_proxy_settings"
check_case gnome-http "CONNECT server.example:$server_port" "${gnome[@]}"

desktop_settings gnome-socks \
  "[system/proxy]\nmode='manual'\n\n[system/proxy/socks]\nhost='127.0.0.1'\nport=$proxy_port\n"
check_case gnome-socks "SOCKS5 server.example:$server_port" "${gnome[@]}"

# The desktop's exceptions count, and so does its "no proxy" over the variables.
desktop_settings gnome-ignored \
  "[system/proxy]\nmode='manual'\nignore-hosts=['server.example']\n\n[system/proxy/https]\nhost='127.0.0.1'\nport=$proxy_port\n"
check_case gnome-ignored none "${gnome[@]}"
desktop_settings gnome-none "[system/proxy]\nmode='none'\n"
check_case gnome-none none "${gnome[@]}" https_proxy="http://127.0.0.1:$proxy_port"

# Outside GNOME the variables decide, with their exceptions.
check_case variables "CONNECT server.example:$server_port" https_proxy="http://127.0.0.1:$proxy_port"
check_case variables-excepted none https_proxy="http://127.0.0.1:$proxy_port" no_proxy=server.example

# A proxy that wants a login: both ask without one first, then send the one in the desktop's
# proxy address.
check_case login-in-address \
  "$(printf 'CONNECT server.example:%s\nREFUSED server.example:%s' "$server_port" "$server_port")" \
  https_proxy="http://anna:tunnel@127.0.0.1:$login_proxy_port"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "desktop proxy: all checks passed"
