#!/usr/bin/env bash
# Ends a test that lacks something the machine must provide (root, a display, a tool). Outside CI
# the test reports itself skipped (exit code 77); under CI=true it fails, so that CI can never be
# green without the suites that need it.
# Usage: missing.sh WHAT_IS_MISSING
set -u
if [ "${CI:-}" = true ]; then
  echo "FAILED: missing $1 (CI=true, so this test may not be skipped)" >&2
  exit 1
fi
echo "skipped: missing $1" >&2
exit 77
