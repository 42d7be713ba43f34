# Sourced by the Windows test scripts: named checks, counted, and the closing count line.
passed=0
failures=0

# check NAME CONDITION: CONDITION is evaluated by the shell.
check() {
  if eval "$2"; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    printf 'FAIL %s\n' "$1" >&2
  fi
}

# Prints the count and fails when any check failed.
report() {
  echo "$passed passed, $failures failed"
  [ "$failures" -eq 0 ]
}
