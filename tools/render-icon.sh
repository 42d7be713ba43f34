#!/usr/bin/env bash
# Renders the product icon from its one source, pages/icon.svg, into the PNG the pages embed.
# The PNG is committed, so a build needs no renderer; run this after changing the SVG.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
rsvg-convert --width 256 --height 256 --format png --output pages/icon.png pages/icon.svg
