#!/usr/bin/env bash
# Start-up time and memory of the whole client, against a bare WebKit window showing the same page.
#
#   bench/startup.sh BUILD_DIR [RUNS]        RUNS: runs per program, default 5
#
# Runs BUILD_DIR/src/main/verdanta and BUILD_DIR/bench/bare_webview in turn (client, bare, client,
# bare, …, after one unrecorded warm-up run of each), on a private Xvfb, each run with a fresh
# HOME and XDG folders of its own (no profiles: the selection page shows its add section). Nothing
# outside its temp folder is touched. For each run it takes:
#   window  from exec until the program's top-level window is mapped: the MapNotify event on the
#           root window, as `xev` reports it (there is no window manager on the Xvfb).
#   loaded  from exec until WebKit itself reports that the page's main frame finished loading
#           ("didFinishLoadForFrame … isMainFrame=1" in its release log, channel Loading). WebKit
#           sends that log to the journal's socket; inside a private mount namespace a listener
#           of ours (journal_listener.py) holds that socket.
#   PSS     3 s after both (SETTLE), the proportional set size summed over the program and all its
#           descendants (WebKit's web and network processes), from /proc/PID/smaps_rollup. PSS
#           shares a library's pages among all processes that map it, so it drops while other
#           WebKit programs run on the machine; hence also
#   private the pages that only one of the program's processes maps (USS, summed): blind to the
#           libraries the processes share, but steady whatever else runs.
# and prints a table: median and min–max of each, client against bare window, and the difference.
#
# The whole run happens inside its own PID namespace (`unshare`, as root or in a user namespace),
# so no process it started outlives it. Where no namespace can be made, the load signal is
# missing: "loaded" then reads "–" and the settle starts at the mapped window.
# Environment: SETTLE (seconds, default 3), TIMEOUT per run (seconds, default 30), RESULTS (a file
# that receives the recorded runs, one "program window loaded PSS private" line each, for
# bench/report.py).
set -euo pipefail

usage() {
  echo "usage: $0 BUILD_DIR [RUNS]" >&2
  exit 2
}
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  usage
fi
build_dir=$(cd "$1" && pwd) || usage
runs=${2:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage
settle=${SETTLE:-3}
run_timeout=${TIMEOUT:-30}
here=$(cd "$(dirname "$0")" && pwd)
client=$build_dir/src/main/verdanta
bare=$build_dir/bench/bare_webview
for program in "$client" "$bare"; do
  [ -x "$program" ] || { echo "$program is missing; build it first (make build)" >&2; exit 1; }
done
for tool in Xvfb xev xprop python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done

# Into a PID and mount namespace of our own, once; without one, on as we are.
if [ -z "${VERDANTA_BENCH_INSIDE:-}" ]; then
  namespace=(unshare --mount --pid --fork --kill-child --mount-proc)
  [ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount --pid --fork
                                     --kill-child --mount-proc)
  if "${namespace[@]}" true 2>/dev/null; then
    VERDANTA_BENCH_INSIDE=1 exec "${namespace[@]}" "$0" "$@"
  fi
  echo "No namespace could be made: the load signal is missing, the settle starts at the window." >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-bench.XXXXXX")
helpers=()
cleanup() {
  {
    for pid in "${helpers[@]}"; do
      kill "$pid" || true
    done
    wait || true
  } 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}

journal=$work/journal.log
: >"$journal"
if [ -n "${VERDANTA_BENCH_INSIDE:-}" ]; then
  # A private /run, so that the journal's socket is ours and the machine's stays untouched.
  mount -t tmpfs -o mode=755 tmpfs /run
  mkdir -p /run/systemd/journal
  python3 "$here/journal_listener.py" /run/systemd/journal/socket >"$journal" &
  helpers+=($!)
  wait_for 10 test -S /run/systemd/journal/socket || { echo "journal listener did not start" >&2; exit 1; }
fi

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
helpers+=($!)
wait_for 10 test -s "$work/display" || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=:$(head -n1 "$work/display")

# "STATE PARENT" of a process from /proc (the name before them may hold spaces and brackets);
# fails when it is gone.
process_state() {
  local line state parent
  { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
  read -r state parent _ <<<"${line##*) }"
  echo "$state $parent"
}

# Whether the process has ended (gone, or a zombie waiting to be reaped).
ended() {
  local state
  state=$(process_state "$1") || return 0
  [ "${state%% *}" = Z ]
}

# The program's process and all its descendants, one PID a line.
family() {
  local stat pid state
  local -A parent=()
  for stat in /proc/[0-9]*/stat; do
    pid=${stat#/proc/}
    pid=${pid%/stat}
    state=$(process_state "$pid") || continue
    parent[$pid]=${state#* }
  done
  local -A wanted=([$1]=1)
  echo "$1"
  local grew=1
  while ((grew)); do
    grew=0
    for pid in "${!parent[@]}"; do
      if [ -z "${wanted[$pid]:-}" ] && [ -n "${wanted[${parent[$pid]}]:-}" ]; then
        wanted[$pid]=1
        echo "$pid"
        grew=1
      fi
    done
  done
}

# "PSS PRIVATE", each summed in kB over the given PIDs.
memory_kb() {
  local pid
  for pid in "$@"; do
    cat "/proc/$pid/smaps_rollup" 2>/dev/null || true
  done | awk '/^Pss:/ { pss += $2 } /^Private_(Clean|Dirty):/ { private += $2 }
              END { print pss + 0, private + 0 }'
}

# "TIME WINDOW_ID" of the first top-level window mapped, from a stamped xev log.
top_level_mapping() {
  awk '/MapNotify event/ { mapping = 1; next }
       mapping && /override NO/ {
         for (i = 1; i < NF; i++) if ($i == "window") { sub(",", "", $(i + 1)); print $1, $(i + 1); exit }
       }
       { mapping = 0 }' "$1"
}

# Milliseconds from $1 to $2 (both as $EPOCHREALTIME).
elapsed_ms() {
  awk -v from="$1" -v to="$2" 'BEGIN { printf "%d", (to - from) * 1000 + 0.5 }'
}

results=$work/results.tsv
: >"$results"

# measure NAME PROGRAM EXPECTED_TITLE RECORD(yes/no)
measure() {
  local name=$1 program=$2 title=$3 record=$4
  local run_dir
  run_dir=$(mktemp -d "$work/$name.XXXX")
  local home=$run_dir/home
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state" "$run_dir/runtime"
  chmod 700 "$run_dir/runtime"

  # Every line xev prints, stamped as it arrives. A top-level window's mapping is a MapNotify
  # whose second line ends in "override NO" (menus and tooltips say "override YES").
  local events=$run_dir/xev.log
  stdbuf -oL xev -display "$display" -root -event substructure 2>/dev/null \
    > >(while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >"$events") &
  local observer=$!
  sleep 0.3

  local started=$EPOCHREALTIME
  env -i PATH="$PATH" LANG="${LANG:-C.UTF-8}" DISPLAY="$display" HOME="$home" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
    XDG_RUNTIME_DIR="$run_dir/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$run_dir/no-bus" \
    WEBKIT_DEBUG=Loading "$program" >"$run_dir/output.log" 2>&1 &
  local pid=$!

  local mapped="" loaded="" deadline=$((SECONDS + run_timeout))
  while ((SECONDS < deadline)) && kill -0 "$pid" 2>/dev/null; do
    [ -n "$mapped" ] || mapped=$(top_level_mapping "$events" | cut -d' ' -f1)
    [ -n "$loaded" ] || loaded=$(awk -v pid="$pid" \
      '$2 == pid && /didFinishLoadForFrame/ && /isMainFrame=1/ { print $1; exit }' "$journal")
    if [ -n "$mapped" ] && { [ -n "$loaded" ] || [ -z "${VERDANTA_BENCH_INSIDE:-}" ]; }; then
      break
    fi
    sleep 0.05
  done

  local window_ms="-" loaded_ms="-" pss="-" private="-" processes="-" note=""
  if [ -z "$mapped" ]; then
    note="no window within ${run_timeout} s"
  elif [ -n "${VERDANTA_BENCH_INSIDE:-}" ] && [ -z "$loaded" ]; then
    note="page not loaded within ${run_timeout} s"
  else
    window_ms=$(elapsed_ms "$started" "$mapped")
    [ -z "$loaded" ] || loaded_ms=$(elapsed_ms "$started" "$loaded")
    sleep "$settle"
    local members
    mapfile -t members < <(family "$pid")
    read -r pss private < <(memory_kb "${members[@]}")
    processes=${#members[@]}
    local window_id shown
    window_id=$(top_level_mapping "$events" | cut -d' ' -f2)
    shown=$(xprop -display "$display" -id "$window_id" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p')
    [ "$shown" = "$title" ] || note="mapped window is titled \"$shown\", not \"$title\""
  fi

  # Stops the program and whatever it started, bounded in time.
  local members_now
  mapfile -t members_now < <(family "$pid")
  {
    kill -TERM "$pid" || true
    wait_for 5 ended "$pid" || true
    kill -KILL "${members_now[@]}" || true
    wait "$pid" || true
    kill "$observer" || true
    wait "$observer" || true
  } 2>/dev/null

  if [ "$record" = yes ]; then
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$window_ms" "$loaded_ms" "$pss" "$private" >>"$results"
    printf '  %-7s window %6s ms  loaded %6s ms  PSS %7s kB  private %7s kB in %s processes  %s\n' \
      "$name" "$window_ms" "$loaded_ms" "$pss" "$private" "$processes" "$note"
  elif [ -n "$note" ]; then
    printf '  warm-up %-7s: %s\n' "$name" "$note"
  fi
  if [ -n "$note" ]; then
    sed 's/^/    | /' "$run_dir/output.log" | tail -n 5
  fi
  rm -rf "$run_dir"
}

client_title="Verdanta – Serverauswahl"
echo "Start-up and memory, $runs runs each, display $display, settle ${settle} s, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
measure client "$client" "$client_title" no
measure bare "$bare" bare_webview no
for ((i = 1; i <= runs; i++)); do
  measure client "$client" "$client_title" yes
  measure bare "$bare" bare_webview yes
done

[ -z "${RESULTS:-}" ] || cp "$results" "$RESULTS"

python3 - "$results" <<'EOF'
import statistics
import sys

rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
columns = [("window ms", 1), ("loaded ms", 2), ("PSS MiB", 3), ("private MiB", 4)]


def values(name, index):
    found = [float(r[index]) for r in rows if r[0] == name and r[index] != "-"]
    return [v / 1024 for v in found] if index >= 3 else found


def cell(found):
    if not found:
        return "–"
    return f"{statistics.median(found):8.1f} ({min(found):.1f}–{max(found):.1f})"


print()
print(f"{'':12}{'client':>28}{'bare window':>28}{'client − bare':>16}")
for label, index in columns:
    client, bare = values("client", index), values("bare", index)
    difference = (f"{statistics.median(client) - statistics.median(bare):+.1f}"
                  if client and bare else "–")
    print(f"{label:12}{cell(client):>28}{cell(bare):>28}{difference:>16}")
print("median (min–max) over the recorded runs; memory summed over each program's processes")
EOF
