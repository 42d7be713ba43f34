#!/usr/bin/env bash
# Under the sanitized suite's UBSAN_OPTIONS (tests/fuzz/sanitized-suite.sh), the web engine's vptr
# report is suppressed, it does happen without the suppressions, and a vptr fault in our own
# code still halts the program.
# Usage: ubsan_probe_test.sh PROBE
set -uo pipefail
probe=$1
failed=0

# expect NAME OPTIONS FAULT WANTED: WANTED is "passes" or the file whose vptr report must halt
# the probe.
expect() {
  local output status
  output=$(UBSAN_OPTIONS=$2 "$probe" "$3" 2>&1)
  status=$?
  if [ "$4" = passes ]; then
    if [ "$status" -ne 0 ]; then
      echo "FAIL: $1: ended with $status"$'\n'"$output"
      failed=1
    fi
  elif [ "$status" -eq 0 ] || ! grep -q "$4:.*runtime error: .* does not point to an object of type" <<<"$output"; then
    echo "FAIL: $1: no report at $4 (status $status)"$'\n'"$output"
    failed=1
  fi
}

case ":${UBSAN_OPTIONS:-}:" in
  *:suppressions=*) ;;
  *) echo "FAIL: UBSAN_OPTIONS names no suppressions; run through tests/fuzz/sanitized-suite.sh"
     exit 1 ;;
esac
without=$(tr ':' '\n' <<<"$UBSAN_OPTIONS" | grep -v '^suppressions=' | paste -sd:)

expect "engine VM, suite options" "$UBSAN_OPTIONS" engine passes
expect "engine VM, no suppressions" "$without" engine "bits/shared_ptr_base.h"
expect "own code, suite options" "$UBSAN_OPTIONS" own "ubsan_probe.cpp"
exit $failed
