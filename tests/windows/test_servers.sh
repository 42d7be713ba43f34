# Sourced by the Windows test scripts that need the local test server, once $root (the source
# tree) and $work (the test's own folder) are set: test certificates in $work/certs, a clean-up
# that stops every server started and removes $work, and start_server.
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$root/tools/test-certs.sh" "$work/certs" >/dev/null

# Starts a test server with certificate NAME and further options, answering as $work/NAME.json
# says; sets $port.
start_server() {
  local name=$1
  shift
  /usr/bin/python3 "$root/tools/test-server/verdanta_test_server.py" \
    --cert "$work/certs/$name.pem" --key "$work/certs/$name.key" \
    --config "$work/$name.json" --log "$work/$name.log" "$@" >"$work/$name.port" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do
    port=$(sed -n 's/^PORT //p' "$work/$name.port")
    [ -n "$port" ] && return
    sleep 0.1
  done
  echo "test server $name did not start" >&2
  exit 1
}
