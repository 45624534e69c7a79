#!/usr/bin/env bash
# Renders the icon's PNG sizes from velmora.svg; run it after changing the SVG
# and commit the PNGs, so that building needs no SVG renderer.
# rsvg-convert comes with Debian's librsvg2-bin.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 256; do
  rsvg-convert --width "$size" --height "$size" --output "velmora-$size.png" velmora.svg
done
