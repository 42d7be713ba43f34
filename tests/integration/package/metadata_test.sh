#!/usr/bin/env bash
# What the package says beside its files: it recommends a spelling dictionary, and its copyright
# file is machine-readable, passes lintian's checks of that format and puts the whole program
# under the licence whose text Debian keeps in /usr/share/common-licenses, which is the
# project's LICENSE. lintian checks the format only in source packages, so the shipped file is
# judged as the copyright file of a throw-away source package.
# Usage: metadata_test.sh PACKAGE_FOLDER LICENSE
set -euo pipefail
if ! command -v lintian >/dev/null || ! command -v dpkg-source >/dev/null; then
  exec "$(dirname "$0")/../../support/missing.sh" "lintian or dpkg-source"
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../windows/checks.sh"
package=$(echo "$1"/verdanta_*.deb)
licence=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/verdanta-metadata.XXXXXX")
trap 'rm -rf "$work"' EXIT

got=$(dpkg-deb -f "$package" Recommends)
check "Recommends names a dictionary, got [$got]" '[ "$got" = "hunspell-de-de | hunspell-dictionary" ]'

source=$work/verdanta-0
mkdir -p "$source/debian/source"
dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/doc/verdanta/copyright >"$source/debian/copyright"
dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/doc/verdanta/changelog.gz | gunzip \
  >"$source/debian/changelog"
echo '3.0 (native)' >"$source/debian/source/format"
cat >"$source/debian/control" <<EOF
Source: verdanta
Maintainer: $(dpkg-deb -f "$package" Maintainer)

Package: verdanta
Architecture: any
Description: $(dpkg-deb -f "$package" Description | head -n 1)
EOF
printf '#!/usr/bin/make -f\n%%:\n\tdh $@\n' >"$source/debian/rules"
(cd "$work" && dpkg-source --build verdanta-0 >/dev/null 2>&1)
status=0
lintian --check-part debian/copyright,debian/copyright/dep5 --pedantic --display-info --display-experimental \
  --fail-on error,warning,info,pedantic,experimental "$work"/verdanta_*.dsc >&2 || status=$?
check "lintian finds nothing in the copyright file (status $status)" '[ "$status" -eq 0 ]'

copyright=$source/debian/copyright
check "the copyright file is in the machine-readable format" \
  'head -n 1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"'
check "every file is under Apache-2.0" \
  'grep -A2 -x "Files: \*" "$copyright" | grep -qx "License: Apache-2.0"'
check "it points at Debian's copy of the licence text" \
  'grep -qF "/usr/share/common-licenses/Apache-2.0" "$copyright"'
check "which is the project's LICENSE" 'cmp -s "$licence" /usr/share/common-licenses/Apache-2.0'
report
