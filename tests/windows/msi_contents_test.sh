#!/usr/bin/env bash
# What the Windows Installer package says about itself, read with msiinfo: a per-machine package
# for x64 under the Apache licence, its public properties and where they go, the shortcut's
# application id, the upgrade rows, and no action that could start a program; and what it
# carries, unpacked with msiextract: the zip's files, the licence and the third-party notices.
# Usage: msi_contents_test.sh PACKAGE.msi VERSION APPLICATION_ID ZIP LICENSE WEBVIEW2_LICENSE
set -euo pipefail
. "$(dirname "$0")/checks.sh"
package=$1
version=$2
application_id=$3
zip=$4
licence=$5
webview2_licence=$6
work=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-msi.XXXXXX")
trap 'rm -rf "$work"' EXIT

# table NAME: the rows of a table, tab-separated, without the three header lines.
table() {
  msiinfo export "$package" "$1" | tail -n +4 | tr -d '\r'
}
property() {
  table Property | sed -n "s/^$1\t//p"
}
summary() {
  msiinfo suminfo "$package" | sed -n "s/^$1: //p"
}

check "per machine: ALLUSERS is 1, got $(property ALLUSERS)" '[ "$(property ALLUSERS)" = 1 ]'
check "the installation needs elevation (no bit 8 in the word count), got $(summary Source)" \
  '(( ($(summary Source | cut -d" " -f1) & 8) == 0 ))'
check "x64, German, got $(summary Template)" '[ "$(summary Template)" = "x64;1031" ]'
check "the licence in the summary, got $(summary Comments)" \
  '[ "$(summary Comments)" = "SPDX-License-Identifier: Apache-2.0" ]'
check "the version, got $(property ProductVersion)" '[ "$(property ProductVersion)" = "$version" ]'
check "an upgrade code" '[[ "$(property UpgradeCode)" =~ ^\{[0-9A-F-]{36}\}$ ]]'
secure=";$(property SecureCustomProperties);"
for name in SERVERURL PROFILENAME COLOR; do
  check "$name is a secure property" '[[ "$secure" == *";$name;"* ]]'
done

# Each property goes to its policy value in the 64-bit view, in a component of its own that is
# installed only when the property is given.
for row in SERVERURL:ServerUrl:PolicyServerUrl PROFILENAME:ProfileName:PolicyProfileName \
  COLOR:Color:PolicyColor; do
  IFS=: read -r name value component <<<"$row"
  check "$name is written to ${value}" \
    'table Registry | grep -qP "^\w+\t2\tSOFTWARE\\\\Policies\\\\Verdanta\t$value\t\[$name\]\t$component$"'
  check "$component is installed only with $name, 64-bit" \
    'table Component | grep -qP "^$component\t\{[0-9A-F-]{36}\}\tTARGETDIR\t260\t$name\t"'
done
check "the program goes to the 64-bit Program Files" \
  'table Directory | grep -qP "^INSTALLDIR\tProgramFiles64Folder\tVerdanta$"'
got=$(table File | cut -f3 | sort | tr '\n' ' ')
check "the files are the zip's, got $got" \
  '[ "$got" = "LICENSE.txt THIRD-PARTY-NOTICES.txt WebView2Loader.dll verdanta.exe " ]'

check "a Start-menu shortcut to the program" \
  'table Shortcut | grep -qP "^StartMenuShortcut\tProgramMenuFolder\tVerdanta\tProgram\t\[#verdanta.exe\]\t"'
check "the shortcut carries the application id" \
  '[ "$(table MsiShortcutProperty)" = "$(printf "StartMenuShortcutAppId\tStartMenuShortcut\tSystem.AppUserModel.ID\t%s" "$application_id")" ]'

# Older versions and this one, rebuilt, are replaced; a newer one only detected, which refuses
# the installation.
check "older and equal versions are upgraded" \
  'table Upgrade | grep -qP "^\{[0-9A-F-]{36}\}\t\t${version//./\\.}\t\t513\t\tWIX_UPGRADE_DETECTED$"'
check "a newer version is only detected" \
  'table Upgrade | grep -qP "^\{[0-9A-F-]{36}\}\t${version//./\\.}\t\t\t2\t\tWIX_DOWNGRADE_DETECTED$"'
check "and refuses the installation" 'table LaunchCondition | grep -q "^NOT WIX_DOWNGRADE_DETECTED"'

# Every custom action only sets a property (type 51): none runs a program, at the end of a
# silent installation or anywhere else.
only_property_actions() {
  local action type count=0
  while IFS=$'\t' read -r action type _; do
    (((type & 63) == 51)) || { echo "custom action $action is of type $type" >&2; return 1; }
    count=$((count + 1))
  done < <(table CustomAction)
  [ "$count" -eq 3 ]
}
check "only the three property-setting custom actions" only_property_actions

# The package carries the zip's files, byte for byte, among them the licence and the notices.
mkdir "$work/msi" "$work/zip"
msiextract -C "$work/msi" "$package" >/dev/null
(cd "$work/zip" && cmake -E tar xf "$zip")
msi_folder=$work/msi/Verdanta
zip_folder=$(echo "$work"/zip/*)
check "the package and the zip hold the same files" 'diff -r "$msi_folder" "$zip_folder" >&2'
check "LICENSE.txt is the project's licence" 'cmp -s "$licence" "$msi_folder/LICENSE.txt"'
notices=$msi_folder/THIRD-PARTY-NOTICES.txt
check "the notices carry the WebView2 SDK's licence" \
  '[[ "$(cat "$notices")" == *"$(cat "$webview2_licence")"* ]]'
for part in "WebView2Loader.dll" "nlohmann/json" "GCC RUNTIME LIBRARY EXCEPTION" \
  "Zope Public License 2.1" "Lucent Technologies" "winpthreads" "Lockless Inc."; do
  check "the notices name $part" 'grep -qF "$part" "$notices"'
done
report
