#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in a tree of their own and lets each explore for
# a bounded time, starting from the saved corpus in tests/fuzz/corpus. New inputs collect in the
# tree; an input that breaks a target is kept under TREE/findings and makes the run fail. A
# finding is then fixed in the code and its input saved in tests/fuzz/corpus/<target>/, so that
# every `make test` replays it.
# Usage: tools/fuzz.sh TREE [SECONDS_PER_TARGET]
set -euo pipefail
tree=${1:?usage: $0 TREE [SECONDS_PER_TARGET]}
seconds=${2:-60}
cd "$(dirname "$0")/.."
source=$PWD/tests/fuzz

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$tree" -G Ninja -DVERDANTA_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$tree" --target fuzzers

# The URL parser's conformance data beside the checkout seeds its target too, when it is there.
extra_seeds=$tree/seeds/url
wpt=$PWD/../shared/wpt
if [ -f "$wpt/urltestdata.json" ] && ! [ -d "$extra_seeds" ]; then
  mkdir -p "$extra_seeds"
  python3 - "$wpt" "$extra_seeds" <<'PY'
import json, pathlib, sys
wpt, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
inputs = {case["input"] for name in ("urltestdata.json", "toascii.json")
          for case in json.loads((wpt / name).read_text()) if isinstance(case, dict)}
for number, text in enumerate(sorted(inputs)):
    (out / f"wpt-{number:05d}").write_bytes(text.encode("utf-8", "surrogatepass"))
PY
fi

declare -A dictionary=([url]=url.dict [answer]=json.dict [store_text]=json.dict
                       [policy]=json.dict [window_state]=json.dict)
failed=()
for target in url answer store_text policy window_state; do
  corpus=$tree/corpus/$target
  findings=$tree/findings/$target
  mkdir -p "$corpus" "$findings"
  # New inputs go to the first folder, the tree's own; the saved corpus stays as it is.
  corpora=("$corpus" "$source/corpus/$target")
  if [ "$target" = url ] && [ -d "$extra_seeds" ]; then
    corpora+=("$extra_seeds")
  fi
  echo "== $target: ${seconds}s"
  if ! "$tree/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -dict="$source/${dictionary[$target]}" -artifact_prefix="$findings/" -print_final_stats=1 \
      "${corpora[@]}" 2>"$tree/fuzz-$target.log"; then
    failed+=("$target")
    tail -n 40 "$tree/fuzz-$target.log" >&2
  fi
  grep -h '^stat::number_of_executed_units\|^Done' "$tree/fuzz-$target.log" || true
done

if ((${#failed[@]})); then
  echo "findings in: ${failed[*]} (inputs under $tree/findings)" >&2
  exit 1
fi
echo "no findings"
