#!/usr/bin/env bash
# Renders the main window, its menus, the About box and a message box to PNG
# files under Xvfb, the main window once more in English (window-en.png), then the virtual board's window after a scripted run
# (sim-view.png) and both windows side by side (side-by-side.png):
# scripts/screenshot.sh [DIR] (default docs/).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
mkdir -p "$out"
scripts/deps.sh
BUILD_TARGETS="velmora velmora-sim" scripts/build.sh
export VELMORA_SCREENSHOTS="$out"
# The language on the line, so that the user's remembered choice plays no part.
xvfb-run -a -s "-screen 0 1024x768x24" build/src/app/velmora --lang pl
xvfb-run -a -s "-screen 0 1024x768x24" build/src/app/velmora --lang en
# After the main window: its window.png goes into the picture of both.
xvfb-run -a -s "-screen 0 1024x768x24" build/tools/velmora-sim --view >/dev/null
for shot in sim-view.png side-by-side.png; do
  [ -s "$out/$shot" ] || { echo "screenshot.sh: velmora-sim --view made no $shot" >&2; exit 1; }
done
ls "$out"/*.png
