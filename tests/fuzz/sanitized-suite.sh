#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in TREE (incrementally
# when it exists) and runs its unit and integration tests and the fuzz corpora there. Any report
# of either sanitizer fails the test that caused it, except those the suppression files name: the
# desktop libraries' own, never our code's (sanitizer.ubsan_suppressions shows it). The
# end-to-end scenarios and the page tests in the browser stay with the plain tree: they add
# minutes and little the unit suites miss.
# Usage: sanitized-suite.sh TREE [COMPILER_LAUNCHER]
set -euo pipefail
tree=$1
launcher=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$here/ubsan-suppressions.txt
export LSAN_OPTIONS=suppressions=$here/lsan-suppressions.txt:print_suppressions=0

options=(-DVERDANTA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ -n "$launcher" ]; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher")
fi
cmake -S . -B "$tree" -G Ninja "${options[@]}" >/dev/null
cmake --build "$tree"
exec ctest --test-dir "$tree" --output-on-failure -j2 --label-exclude e2e --exclude-regex '^pages$'
