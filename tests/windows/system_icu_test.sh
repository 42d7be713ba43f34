#!/usr/bin/env bash
# The URL parser with the system's ICU, as on Windows 10 1903 and later: a Windows ICU build and
# an icu.dll that forwards to it go into the prefix's system folder, where the parser looks for
# icu.dll; then the URL conformance data, the core cases that need IDNA, and the platform's IDNA
# check run against it.
# Usage (through tools/wine-run.sh): system_icu_test.sh ICU_FOLDER icu.dll URL_TESTS CORE_TESTS
#                                    CORE_FILTER PLATFORM_TESTS
set -euo pipefail
icu_folder=$1 forwarder=$2 url_tests=$3 core_tests=$4 core_filter=$5 platform_tests=$6
system32=$WINEPREFIX/drive_c/windows/system32
cp "$icu_folder"/icuuc*.dll "$icu_folder"/icudt*.dll "$forwarder" "$system32/"
"$WINE" "$url_tests"
"$WINE" "$core_tests" --gtest_filter="$core_filter"
"$WINE" "$platform_tests" --gtest_filter='SystemIdna.*'
