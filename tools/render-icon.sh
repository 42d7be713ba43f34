#!/usr/bin/env bash
# Renders the product icon from its one source, pages/icon.svg, into the PNG the pages embed and
# into the Windows program's icon (16, 24, 32, 48, 64 and 256 pixels, 32-bit, PNG-compressed).
# Both are committed, so a build needs no renderer; run this after changing the SVG.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
rsvg-convert --width 256 --height 256 --format png --output pages/icon.png pages/icon.svg

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 24 32 48 64 256)
for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" --format png --output "$work/$size.png" \
    pages/icon.svg
done
python3 - src/backends/win32/verdanta.ico "${sizes[@]/#/$work/}" <<'PY'
import struct, sys
output, images = sys.argv[1], [open(p + ".png", "rb").read() for p in sys.argv[2:]]
sizes = [int(p.rsplit("/", 1)[1]) for p in sys.argv[2:]]
offset = 6 + 16 * len(images)
header = struct.pack("<HHH", 0, 1, len(images))
entries = b""
for size, image in zip(sizes, images):
    side = 0 if size == 256 else size  # 0 stands for 256
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
open(output, "wb").write(header + entries + b"".join(images))
PY
