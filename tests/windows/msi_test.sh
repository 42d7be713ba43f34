#!/usr/bin/env bash
# The Windows Installer package under Wine's msiexec, in a private prefix made by
# tools/wine-run.sh: a silent installation with the policy properties, what it installs and
# writes, that it starts nothing, an upgrade to a newer build and the removal; and that a machine
# policy the package did not write is never touched. Wine has no WebView2 runtime, so this also
# shows that the package installs without one.
# Usage: tools/wine-run.sh tests/windows/msi_test.sh PACKAGE.msi NEWER.msi NEWER_VERSION FOLDER
#   FOLDER is the program's folder that both packages carry.
set -euo pipefail
. "$(dirname "$0")/checks.sh"
package=$1
newer=$2
newer_version=$3
folder=$4
# Wine passes msiexec's arguments on in the locale's encoding.
export LC_ALL=C.UTF-8

drive=$WINEPREFIX/drive_c
installed=$drive/Program\ Files/Verdanta
policy='HKLM\SOFTWARE\Policies\Verdanta'
files=(verdanta.exe WebView2Loader.dll LICENSE.txt THIRD-PARTY-NOTICES.txt)

# msiexec DESCRIPTION ARGUMENTS...: runs msiexec and checks that it succeeds; $status keeps its
# exit status.
msiexec() {
  local what=$1
  shift
  status=0
  "$WINE" msiexec "$@" >/dev/null 2>&1 || status=$?
  check "$what succeeds (status $status)" '[ "$status" -eq 0 ]'
}
# What `reg query` finds; nothing when the key or value is missing.
reg_query() {
  local found
  found=$("$WINE" reg query "$@" /reg:64 2>/dev/null) || return 0
  printf '%s\n' "$found" | tr -d '\r'
}
print_policy() {
  "$WINE" "$installed/verdanta.exe" --print-policy 2>&1 | tr -d '\r'
}
same_files() {
  for file in "${files[@]}"; do
    cmp -s "$folder/$file" "$installed/$file" || return 1
  done
}
shortcuts() {
  find "$drive" -path '*/Start Menu/Programs/*' -name 'Verdanta.lnk'
}
# The versions of the products registered for the machine (the LocalSystem account's products).
machine_products() {
  reg_query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Products' /s |
    sed -n 's/^ *DisplayVersion *REG_SZ *//p' | sort | tr '\n' ' '
}
running() {
  "$WINE" winedbg --command 'info proc' 2>/dev/null | tr -d '\r' | grep -ci "'$1'" || true
}

# A machine policy that group policy set is left alone by a package installed and removed
# without the properties.
"$WINE" reg add "$policy" /v ServerUrl /t REG_SZ /d group-policy.example /f /reg:64 >/dev/null 2>&1
msiexec "installation without properties" /i "$package" /qn
got=$(print_policy)
check "the existing policy is kept, got $got" \
  '[ "$got" = "{\"policy\":\"managed\",\"origin\":\"https://group-policy.example\",\"name\":null,\"color\":null}" ]'
msiexec "its removal" /x "$package" /qn
got=$(reg_query "$policy" /v ServerUrl)
check "the removal leaves the existing policy, got $got" '[[ "$got" == *"group-policy.example"* ]]'
"$WINE" reg delete "$policy" /f /reg:64 >/dev/null 2>&1 || true

# A silent installation with the properties: the program's folder, the shortcut, the policy.
msiexec "installation with properties" \
  /i "$package" /qn SERVERURL=server.example "PROFILENAME=Büro Nord" COLOR=Green
check "Program Files holds the program's folder" same_files
check "the Start menu has the shortcut" '[ -n "$(shortcuts)" ]'
version=$(msiinfo export "$package" Property | sed -n 's/^ProductVersion\t//p' | tr -d '\r')
check "the product is installed for the machine, got $(machine_products)" \
  '[ "$(machine_products)" = "$version " ]'
check "the installation starts no program" '[ "$(running verdanta.exe)" -eq 0 ]'
got=$(print_policy)
prescribed='{"policy":"managed","origin":"https://server.example","name":"Büro Nord","color":"green"}'
check "the installed program reads the prescribed server, got $got" '[ "$got" = "$prescribed" ]'

# What a user keeps must outlive the upgrade and the removal.
unix_path() {
  "$WINE" winepath -u "$("$WINE" cmd /c echo "$1" | tr -d '\r')" | tr -d '\r'
}
profiles=$(unix_path %APPDATA%)/org.verdanta.Desktop/profiles.json
browser_data=$(unix_path %LOCALAPPDATA%)/org.verdanta.Desktop/profiles/p1/site-permissions
mkdir -p "$(dirname "$profiles")" "$(dirname "$browser_data")"
echo '{"profiles":[]}' >"$profiles"
echo '{}' >"$browser_data"

# The upgrade, with only one of the properties: the older product goes, the files are laid down
# afresh (a lost and a changed file come back), the values not given stay and the given one
# changes.
rm "$installed/WebView2Loader.dll"
echo changed >"$installed/LICENSE.txt"
msiexec "the upgrade" /i "$newer" /qn COLOR=Red
check "the upgrade replaces the files" same_files
check "only the newer product is installed, got $(machine_products)" \
  '[ "$(machine_products)" = "$newer_version " ]'
got=$(print_policy)
check "the upgrade keeps the server and the name and changes the colour, got $got" \
  '[ "$got" = "${prescribed/green/red}" ]'

# The older package does not replace the newer one.
status=0
"$WINE" msiexec /i "$package" /qn >/dev/null 2>&1 || status=$?
check "the older package is refused (status $status)" '[ "$status" -ne 0 ]'
check "the newer product stays, got $(machine_products)" '[ "$(machine_products)" = "$newer_version " ]'

# The removal takes the files, the shortcut and the policy values, and leaves the user's data.
msiexec "the removal" /x "$newer" /qn
check "the program's folder is gone" '[ ! -e "$installed" ]'
check "the shortcut is gone" '[ -z "$(shortcuts)" ]'
check "no product is left, got $(machine_products)" '[ -z "$(machine_products)" ]'
got=$(reg_query "$policy")
check "the policy values are gone, got $got" '[ -z "$got" ]'
got=$(reg_query 'HKLM\SOFTWARE\Verdanta')
check "the installer's own copy is gone, got $got" '[ -z "$got" ]'
check "the user's profiles and browser data are left" '[ -s "$profiles" ] && [ -s "$browser_data" ]'

# Installing again without the properties writes no policy: the removal forgot the old values.
msiexec "a new installation" /i "$package" /qn
got=$(print_policy)
check "a new installation without properties prescribes nothing, got $got" \
  '[ "$got" = "{\"policy\":\"none\"}" ]'
report
