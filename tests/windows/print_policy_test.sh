#!/usr/bin/env bash
# The Windows program's --print-policy over registry values written with `wine reg add`, inside
# a private Wine prefix made by tools/wine-run.sh: the policy table that the Linux program is held
# to as well (tests/support/policy_table.txt), then what only the registry has.
# Usage: tools/wine-run.sh tests/windows/print_policy_test.sh verdanta.exe
set -euo pipefail
. "$(dirname "$0")/checks.sh"
program=$1
table=$(dirname "$0")/../support/policy_table.txt
machine='HKLM\SOFTWARE\Policies\Verdanta'
user='HKCU\SOFTWARE\Policies\Verdanta'

# Wine's reg.exe, like any Wine program, can fail to start on a loaded machine; its writes are
# idempotent, so a failed one is tried again before the test gives up with its output. The output
# goes to a file in the prefix, which goes with it: a wineserver it starts would hold a pipe open.
reg_output=$WINEPREFIX/reg-output.txt
reg() {
  for _ in 1 2 3; do
    if "$WINE" reg "$@" /f /reg:64 >"$reg_output" 2>&1; then
      return 0
    fi
    sleep 1
  done
  printf 'reg %s failed: %s\n' "$*" "$(tr -d '\r' <"$reg_output")" >&2
  return 1
}
clear_policies() {
  "$WINE" reg delete "$machine" /f /reg:64 >/dev/null 2>&1 || true
  "$WINE" reg delete "$user" /f /reg:64 >/dev/null 2>&1 || true
}
# The program's output, and its exit status when it is not 0, so that a failing run is a failed
# check with what it printed rather than an unexplained end of the script.
print_policy() {
  local status=0
  "$WINE" "$program" --print-policy 2>&1 | tr -d '\r' || status=$?
  if [ "$status" != 0 ]; then
    echo " (exit status $status)"
  fi
}

while IFS= read -r row; do
  [[ "$row" == "#"* ]] && continue
  values=${row%%$'\t'*}
  expected=${row#*$'\t'}
  clear_policies
  IFS=';' read -r -a entries <<<"$values"
  for entry in "${entries[@]}"; do
    IFS='|' read -r name type data <<<"$entry"
    reg add "$machine" /v "$name" /t "$type" /d "$data"
  done
  got=$(print_policy)
  check "[$values] gives $expected, got $got" '[ "$got" = "$expected" ]'
done <"$table"

# The same values for the user only are no policy.
clear_policies
reg add "$user" /v ServerUrl /t REG_SZ /d server.example
got=$(print_policy)
check "a user's own ServerUrl is ignored, got $got" '[ "$got" = "{\"policy\":\"none\"}" ]'

# Another value type is the system's text for ERROR_BAD_FILE_TYPE (Wine has none, so only the
# code can be checked here).
clear_policies
reg add "$machine" /v ServerUrl /t REG_DWORD /d 1
got=$(print_policy)
check "REG_DWORD gives error 222, got $got" \
  '[[ "$got" == "{\"policy\":\"blocked\",\"message\":\"Die Servervorgabe deines Administrators ist fehlerhaft. Bitte wende dich an ihn. ("*" (os error 222))\"}" ]]'

# SignInSites of another type is named with that code, and the server stays prescribed.
clear_policies
reg add "$machine" /v ServerUrl /t REG_SZ /d server.example
reg add "$machine" /v SignInSites /t REG_DWORD /d 1
got=$(print_policy)
check "a REG_DWORD SignInSites is named with error 222, got $got" \
  '[[ "$got" == "{\"policy\":\"managed\",\"origin\":\"https://server.example\",\"name\":null,\"color\":null,\"signInSites\":[],\"refusedSignInSites\":[{\"entry\":null,\"reason\":\""*" (os error 222)\"}]}" ]]'
report
