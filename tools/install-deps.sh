#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine; does nothing when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libicu-dev nlohmann-json3-dev
  libssl-dev openssl ca-certificates python3
  xvfb xauth x11-utils webkit2gtk-driver chromium iproute2
  glib-networking gsettings-desktop-schemas dpkg-dev lintian weston
  bubblewrap
  # A private session bus with a recording notification service for the desktop notices.
  dbus-daemon python3-dbusmock
  # Logins kept in the desktop's password store, and a private one for the tests.
  libsecret-1-dev libsecret-tools gnome-keyring
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix wine64
  # The Windows Installer package: wixl builds it, msibuild and msiinfo edit and read its tables.
  wixl msitools
  # What a desktop brings for server pages: spelling dictionaries and media playback.
  hunspell-de-de hunspell-en-us
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  # Makes the short clips that the media tests and the demo play.
  gstreamer1.0-tools
  # Client certificates: the tokens' module list, and a software token with its tools for the tests.
  libp11-kit-dev p11-kit-modules softhsm2 gnutls-bin
  # Kerberos: a test realm's KDC and its tools, the user's kinit, and the test servers' ticket check.
  krb5-kdc krb5-admin-server krb5-user python3-gssapi
)
# The machine image may bring its own Node.js; take Debian's only when there is none.
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Node packages for the browser and end-to-end tests, pinned by their lock files.
for dir in tests/pages tests/e2e; do
  if [ -f "$dir/package-lock.json" ] && ! [ -d "$dir/node_modules" ] ; then
    (cd "$dir" && npm ci --no-audit --no-fund)
  fi
done

# The WebView2 SDK for the Windows cross-build, from NuGet into its package folder, through a
# restore-only project. Debian packages no dotnet client: machines without one cannot build the
# Windows shell, and say so here.
webview2_version=$(sed -n 's/.*"Microsoft.Web.WebView2" Version="\([^"]*\)".*/\1/p' \
  tools/webview2-sdk/webview2-sdk.csproj)
webview2_sdk=${NUGET_PACKAGES:-$HOME/.nuget/packages}/microsoft.web.webview2/$webview2_version
if ! [ -f "$webview2_sdk/build/native/include/WebView2.h" ]; then
  if command -v dotnet >/dev/null; then
    dotnet restore tools/webview2-sdk/webview2-sdk.csproj --verbosity quiet
  else
    echo "install-deps: no dotnet client, so no WebView2 SDK for the Windows build" >&2
  fi
fi

# A Windows build of ICU for the Windows suites under Wine, the same way.
icu_version=$(sed -n 's/.*"Microsoft.ICU.ICU4C.Runtime.win-x64" Version="\([^"]*\)".*/\1/p' \
  tools/windows-test-icu/windows-test-icu.csproj)
icu_package=${NUGET_PACKAGES:-$HOME/.nuget/packages}/microsoft.icu.icu4c.runtime.win-x64/$icu_version
if ! [ -d "$icu_package/runtimes/win-x64/native" ]; then
  if command -v dotnet >/dev/null; then
    dotnet restore tools/windows-test-icu/windows-test-icu.csproj --verbosity quiet
  else
    echo "install-deps: no dotnet client, so no ICU for the Windows suites" >&2
  fi
fi
