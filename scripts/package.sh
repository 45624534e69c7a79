#!/usr/bin/env bash
# Builds the Debian package: a Release build of velmora and velmora-sim in
# build-package/ (or $BUILD_DIR), packed by CPack. Prints the .deb's path last;
# `sudo apt-get install ./build-package/velmora_*.deb` installs it.
# Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
dir=${BUILD_DIR:-build-package}
# Only what the package holds is built, neither the tests nor the benchmarks,
# and so installing must not ask for everything to be built first.
BUILD_DIR=$dir BUILD_TYPE=Release BUILD_TARGETS="velmora velmora-sim" scripts/build.sh \
  -DVELMORA_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@"
rm -f "$dir"/velmora_*.deb
(cd "$dir" && cpack -G DEB >&2)
realpath "$dir"/velmora_*.deb
