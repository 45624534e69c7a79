#!/usr/bin/env bash
# Renders the main window, its menus, the About box and a message box to PNG
# files under Xvfb: scripts/screenshot.sh [DIR] (default docs/).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
mkdir -p "$out"
scripts/deps.sh
BUILD_TARGETS=velmora scripts/build.sh
export VELMORA_SCREENSHOTS="$out"
xvfb-run -a -s "-screen 0 1024x768x24" build/src/app/velmora
ls "$out"/*.png
