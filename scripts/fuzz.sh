#!/usr/bin/env bash
# Fuzzes everything that reads outside input: scripts/fuzz.sh [SECONDS]
# Installs clang, builds the libFuzzer targets of fuzz/ into build-fuzz/ and
# runs each for SECONDS (60 unless given), starting from its seeds in
# fuzz/corpus/<target>; what a run learns stays in build-fuzz/corpus/<target>
# for the next. The first finding stops it all with its reproducer saved in
# build-fuzz/findings/ and the script failing; replay it with
#   build-fuzz/fuzz/fuzz_<target> build-fuzz/findings/<file>
# and, once mended, make it a regression case in the unit tests.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS]   (seconds per target, default 60)" >&2
  exit 2
fi

targets=(vlm_decoder vlm_round_trip eeprom_image eeprom_transfer line_decoder)
dir=build-fuzz
scripts/deps.sh fuzz
BUILD_DIR=$dir BUILD_TARGETS="${targets[*]/#/fuzz_}" scripts/build.sh \
  -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF

mkdir -p "$dir/findings"
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t"
  log="$dir/fuzz-$t.log"
  echo "== $t: $seconds s"
  # Findings go to findings/ only: the run's corpus holds the inputs that
  # found new code, fuzz/corpus the seeds, which are never written.
  if ! "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/findings/$t-" "$dir/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz.sh: $t found a fault (whole log: $log); reproducer:" >&2
    ls -t "$dir/findings/$t-"* 2>/dev/null | head -n 1 >&2 || true
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "$log" || tail -n 1 "$log"
done
echo "fuzz.sh: no finding in ${#targets[@]} targets, $seconds s each"
