#!/usr/bin/env bash
# Installs, builds and runs the whole test suite, with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh -DVELMORA_WERROR=ON "$@"
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j2
