#!/usr/bin/env bash
# Installs what building, testing, running, formatting and packaging need on
# Debian 12; `scripts/deps.sh fuzz` also clang and its libFuzzer, for
# scripts/fuzz.sh.
set -euo pipefail
pkgs=(cmake ninja-build ccache g++ lld clang-format qt6-base-dev qt6-serialport-dev qt6-translations-l10n libgl-dev xvfb xauth fonts-dejavu-core fonts-liberation2)
# lrelease and lupdate, and CMake's Qt6LinguistTools: the window's English
# catalogue is built from translations/velmora_en.ts.
pkgs+=(qt6-l10n-tools qt6-tools-dev)
# Sound: decoding, output, and a sound server with a null sink for the tests
# and benchmarks, so that nothing depends on a sound card.
pkgs+=(pkg-config libsndfile1-dev qt6-multimedia-dev pulseaudio pulseaudio-utils)
# The .deb (scripts/package.sh) and CI's checks of what it installs.
pkgs+=(dpkg-dev file desktop-file-utils appstream man-db shared-mime-info)
if [ "${1:-}" = fuzz ]; then
  pkgs+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
