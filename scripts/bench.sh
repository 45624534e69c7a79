#!/usr/bin/env bash
# Builds the benchmarks optimised (build-bench/) and runs them: every one, or
# only those named (`scripts/bench.sh playback bench_undo`). Each prints its
# detail and one FIGURE line per headline figure (bench/bench_util.h); at the
# end comes one table of all figures against their targets, also written to
# build-bench/bench-results.json for comparing runs (a run of some benchmarks
# writes only theirs).
#
# A figure over its target does not fail the run, since a busy machine can
# push any figure over. The status is 0 when every benchmark ran to its end,
# 1 when one failed, 2 for a name that is no benchmark.
#
# BUILD_DIR=build runs them from another build instead, configured as
# scripts/build.sh would configure it (BUILD_TYPE as given, or its default):
# a quick check that they still run, with figures of that build's type.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build-bench}
[ -n "${BUILD_DIR:-}" ] || export BUILD_TYPE=${BUILD_TYPE:-Release}

known=()
for src in bench/bench_*.cpp; do known+=("$(basename "$src" .cpp)"); done
chosen=()
for arg in "$@"; do
  case $arg in
    -h | --help)
      echo "usage: [BUILD_DIR=DIR] scripts/bench.sh [NAME...]"
      echo "NAME: ${known[*]} (bench_ may be left out)"
      exit 0
      ;;
  esac
  name=bench_${arg#bench_}
  if [[ " ${known[*]} " != *" $name "* ]]; then
    echo "bench.sh: no benchmark '$arg'; there are: ${known[*]}" >&2
    exit 2
  fi
  chosen+=("$name")
done

scripts/deps.sh
targets=${chosen[*]:-benchmarks}
BUILD_DIR=$dir BUILD_TARGETS=$targets scripts/build.sh -DVELMORA_BENCH=ON

runs=()
if [ ${#chosen[@]} -eq 0 ]; then
  # Regular files only: the glob also matches the bench_*_autogen folders.
  for b in "$dir"/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] && runs+=("$b")
  done
else
  for name in "${chosen[@]}"; do runs+=("$dir/bench/$name"); done
fi
if [ ${#runs[@]} -eq 0 ]; then
  echo "bench.sh: no benchmark in $dir/bench" >&2
  exit 1
fi

# benchmark <TAB> name value unit target ratio verdict, one line per figure
figures=$(mktemp)
output=$(mktemp)
ran=$(mktemp)  # benchmark, status, seconds
trap 'rm -f "$figures" "$output" "$ran"' EXIT
failed=()
for b in "${runs[@]}"; do
  name=$(basename "$b")
  echo "== $name"
  start=$(date +%s.%N)
  status=0
  # Line-buffered, so that the detail of a long benchmark shows as it comes.
  QT_QPA_PLATFORM=offscreen stdbuf -oL "$b" | tee "$output" || status=${PIPESTATUS[0]}
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  printf '%s\t%s\t%s\n' "$name" "$status" "$seconds" >>"$ran"
  awk -F '\t' -v OFS='\t' -v bench="$name" '$1 == "FIGURE" { $1 = bench; print }' \
    "$output" >>"$figures"
  if [ "$status" -ne 0 ]; then
    failed+=("$name (status $status)")
  elif ! grep -q '^FIGURE' "$output"; then
    echo "bench.sh: $name gave no figures" >&2
  fi
done

# Both read the runs first (benchmark, status, seconds), then the figures
# (benchmark, name, value, unit, target, ratio, within|over).
echo
echo "== Figures against their targets (a target is the most allowed; ratio = value / target)"
awk -F '\t' '
  function num(x) {
    return sprintf(x >= 100 ? "%.0f" : x >= 10 ? "%.1f" : "%.4f", x)
  }
  function target(x) { return sprintf(x >= 1000 ? "%.0f" : "%.4g", x) }
  FNR == NR { order[++runs] = $1; status[$1] = $2; seconds[$1] = $3; next }
  { ++figures; rows[$1] = rows[$1] sprintf("  %-48s %9s %-9s %7s %7.4f  %s\n", $2, num($3), $4, target($5), $6, $7) }
  $7 == "over" { ++over }
  END {
    printf "%-50s %9s %-9s %7s %7s\n", "figure", "value", "unit", "target", "ratio"
    for (i = 1; i <= runs; ++i) {
      b = order[i]
      printf "%s (%s s%s)\n%s", b, seconds[b], status[b] ? ", FAILED with status " status[b] : "", rows[b]
    }
    printf "%d figures, %d over their target\n", figures, over
  }
' "$ran" "$figures"

# The same as JSON, with what was run where and when.
if commit=$(git rev-parse --short HEAD 2>/dev/null); then
  git diff --quiet HEAD || commit="$commit+changes"
else
  commit=unknown
fi
awk -F '\t' -v commit="$commit" -v host="$(uname -n)" -v date="$(date -u +%Y-%m-%dT%H:%M:%SZ)" '
  function str(s) { gsub(/\\/, "\\\\", s); gsub(/"/, "\\\"", s); return "\"" s "\"" }
  function num(s) { return s ~ /^-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?$/ ? s : "null" }
  FNR == NR {
    runs = runs (runs == "" ? "" : ",\n") \
      sprintf("    {\"benchmark\": %s, \"status\": %s, \"seconds\": %s}", str($1), num($2), num($3))
    next
  }
  {
    figures = figures (figures == "" ? "" : ",\n") \
      sprintf("    {\"benchmark\": %s, \"name\": %s, \"value\": %s, \"unit\": %s, \"target\": %s, \"ratio\": %s, \"within\": %s}",
              str($1), str($2), num($3), str($4), num($5), num($6), $7 == "within" ? "true" : "false")
  }
  END {
    printf "{\n  \"commit\": %s,\n  \"host\": %s,\n  \"date\": %s,\n", str(commit), str(host), str(date)
    printf "  \"runs\": [\n%s\n  ],\n  \"figures\": [\n%s\n  ]\n}\n", runs, figures
  }
' "$ran" "$figures" >"$dir/bench-results.json"
echo "written to $dir/bench-results.json"

if [ ${#failed[@]} -gt 0 ]; then
  echo "bench.sh: these did not run to their end: ${failed[*]}" >&2
  exit 1
fi
