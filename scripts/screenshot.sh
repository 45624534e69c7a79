#!/usr/bin/env bash
# Renders the main window to a PNG under Xvfb: scripts/screenshot.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/window.png}")
mkdir -p "$(dirname "$out")"
scripts/deps.sh
BUILD_TARGETS=velmora scripts/build.sh
export VELMORA_SCREENSHOT="$out"
xvfb-run -a -s "-screen 0 1024x768x24" build/src/app/velmora
echo "$out"
