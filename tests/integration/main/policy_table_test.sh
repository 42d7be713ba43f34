#!/usr/bin/env bash
# The Linux program's --print-policy over the policy table that the Windows program is held to
# as well (tests/support/policy_table.txt), each row written as the machine policy file. Runs
# inside the end-to-end namespace, where /etc is the test's own.
# Usage: tests/support/in-test-namespace.sh tests/integration/main/policy_table_test.sh verdanta
set -euo pipefail
. "$(dirname "$0")/../../windows/checks.sh"
program=$1
table=$(dirname "$0")/../../support/policy_table.txt
mkdir -p /etc/verdanta

while IFS= read -r row; do
  [[ "$row" == "#"* ]] && continue
  values=${row%%$'\t'*}
  expected=${row#*$'\t'}
  /usr/bin/python3 - "$values" >/etc/verdanta/policy.json <<'PY'
import json, sys
policy = {}
for entry in filter(None, sys.argv[1].split(";")):
    name, kind, data = entry.split("|", 2)
    policy[name] = data.split("\\0") if kind == "REG_MULTI_SZ" else data
print(json.dumps(policy))
PY
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --print-policy 2>&1)
  check "[$values] gives $expected, got $got" '[ "$got" = "$expected" ]'
done <"$table"
report
