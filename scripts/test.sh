#!/usr/bin/env bash
# Installs, builds and runs the whole test suite, with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The tests need neither the benchmarks (scripts/bench.sh builds those it
# runs) nor more debug information than the line tables a failure's trace
# shows: both would only make the build longer.
scripts/build.sh -DVELMORA_WERROR=ON -DVELMORA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@"
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j2
