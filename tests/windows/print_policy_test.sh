#!/usr/bin/env bash
# The Windows program's --print-policy over registry values written with `wine reg add`, inside
# a private Wine prefix made by tools/wine-run.sh. The expected lines are those of the Linux
# program for the same values in its policy file.
# Usage: tools/wine-run.sh tests/windows/print_policy_test.sh verdanta.exe
set -euo pipefail
program=$1
machine='HKLM\SOFTWARE\Policies\Verdanta'
user='HKCU\SOFTWARE\Policies\Verdanta'

blocked='{"policy":"blocked","message":"Die Servervorgabe deines Administrators ist fehlerhaft. Bitte wende dich an ihn.'
managed='{"policy":"managed","origin":"https://server.example"'
forty=abcdefghijabcdefghijabcdefghijabcdefghij

reg() {
  "$WINE" reg "$@" /f /reg:64 >/dev/null 2>&1
}
# Each row: values as KEY|NAME|TYPE|DATA, separated by ";", then the expected output.
rows=(
  ""
  '{"policy":"none"}'
  "$machine|ServerUrl|REG_SZ|server.example"
  "$managed,\"name\":null,\"color\":null}"
  "$machine|ServerUrl|REG_SZ|https://server.example:443/login;$machine|ProfileName|REG_SZ|  Firma ;$machine|Color|REG_SZ| Green "
  "$managed,\"name\":\"Firma\",\"color\":\"green\"}"
  "$machine|ServerUrl|REG_EXPAND_SZ|server.example;$machine|ProfileName|REG_SZ|${forty}KLMNOPQRST;$machine|Color|REG_SZ|pink"
  "$managed,\"name\":\"$forty\",\"color\":null}"
  "$machine|ServerUrl|REG_MULTI_SZ|server.example"
  "$managed,\"name\":null,\"color\":null}"
  "$machine|ServerUrl|REG_SZ|http://server.example"
  "$blocked (Nur verschlüsselte Adressen (https://) sind erlaubt.)\"}"
  "$machine|ServerUrl|REG_SZ|"
  "$blocked (Bitte gib die Adresse deines Servers ein.)\"}"
  "$machine|ProfileName|REG_SZ|Firma;$machine|Color|REG_SZ|green"
  '{"policy":"none"}'
  "$user|ServerUrl|REG_SZ|server.example"
  '{"policy":"none"}'
)

failures=0
passed=0
for ((i = 0; i < ${#rows[@]}; i += 2)); do
  reg delete "$machine" || true
  reg delete "$user" || true
  IFS=';' read -r -a values <<<"${rows[i]}"
  for value in "${values[@]}"; do
    IFS='|' read -r key name type data <<<"$value"
    reg add "$key" /v "$name" /t "$type" /d "$data"
  done
  got=$("$WINE" "$program" --print-policy 2>&1 | tr -d '\r')
  if [ "$got" = "${rows[i + 1]}" ]; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "${rows[i]}" "${rows[i + 1]}" "$got" >&2
  fi
done

# Another value type is the system's text for ERROR_BAD_FILE_TYPE (Wine has none, so only the
# code can be checked here).
reg delete "$machine" || true
reg add "$machine" /v ServerUrl /t REG_DWORD /d 1
got=$("$WINE" "$program" --print-policy 2>&1 | tr -d '\r')
if [[ "$got" == "$blocked ("*" (os error 222))\"}" ]]; then
  passed=$((passed + 1))
else
  failures=$((failures + 1))
  printf 'FAIL REG_DWORD\n  got: %s\n' "$got" >&2
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
