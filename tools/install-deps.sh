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
  # What a desktop brings for server pages: spelling dictionaries and media playback.
  hunspell-de-de hunspell-en-us
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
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
