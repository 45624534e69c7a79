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

targets=(vlm_decoder vlm_round_trip vlm_save_faults show_decoder eeprom_image eeprom_transfer line_decoder
  eeprom_store_load)
dir=build-fuzz
scripts/deps.sh fuzz
BUILD_DIR=$dir BUILD_TARGETS="${targets[*]/#/fuzz_} fuzz_make_seeds" scripts/build.sh \
  -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF -DVELMORA_WERROR=ON

# A seed means something only in the input shape it was written for.
rm -rf "$dir/seeds"
"$dir/fuzz/fuzz_make_seeds" "$dir/seeds"
while IFS= read -r f; do
  if ! cmp -s "$dir/seeds/$f" "fuzz/corpus/$f"; then
    echo "fuzz.sh: fuzz/corpus/$f is not what fuzz_make_seeds writes; rewrite the seeds:" >&2
    echo "  $dir/fuzz/fuzz_make_seeds fuzz/corpus" >&2
    exit 1
  fi
done < <(cd "$dir/seeds" && find . -type f -printf '%P\n' | sort)

mkdir -p "$dir/findings"
# The targets that write files sync every file they save: memory is faster
# than a disk, and what a target leaves after a finding goes with the folder.
scratch=$(mktemp -d /dev/shm/velmora-fuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t"
  log="$dir/fuzz-$t.log"
  echo "== $t: $seconds s"
  # New inputs go to the first folder, the run's own corpus; the seeds in
  # fuzz/corpus are only read.
  if ! "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/findings/$t-" "$dir/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    # shellcheck disable=SC2012  # libFuzzer names its findings in hex
    reproducer=$(ls -t "$dir/findings/$t-"* 2>/dev/null | head -n 1 || true)
    echo "fuzz.sh: $t found a fault (whole log: $log); reproducer: ${reproducer:-none saved}" >&2
    # CI's clone goes away: the log alone must be enough to replay it
    # (base64 -d >FILE, then build-fuzz/fuzz/fuzz_$t FILE).
    [ -n "$reproducer" ] && echo "as base64: $(base64 -w0 "$reproducer")" >&2
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "$log" || tail -n 1 "$log"
done
echo "fuzz.sh: no finding in ${#targets[@]} targets, $seconds s each"
