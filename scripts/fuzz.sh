#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang's libFuzzer, AddressSanitizer and UBSan in a build folder of
# their own, then runs every one of them side by side for SECONDS each (default 20):
#   scripts/fuzz.sh [SECONDS]
# TT_FUZZ_STEP=build only builds them, TT_FUZZ_STEP=run only runs what was built (the test script builds
# them while its tests run, at the lowest priority, and runs them after).
# Each starts from its seed inputs (fuzz/corpus/<name>/, copied: the tree is not written) and its
# dictionary (fuzz/<name>.dict) when there is one. A crash, a sanitizer report or a leak fails the run;
# the input that did it is kept in the build folder's fuzz-out/<name>/ and named in the output.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${TT_FUZZ_BUILD_DIR:-build/fuzz}
# -O1 with line tables only: the sanitizers' reports still name file and line, and the instrumented
# Asio and Beast sources build in well under half the time they took at -O2 with full debug information.
# Only the fuzz targets and what they link are built (fuzz/CMakeLists.txt).
step=${TT_FUZZ_STEP:-all}
if [ "$step" != run ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_COMPILER=clang++ -DTT_FUZZ=ON -DTT_FRONTEND=OFF -DTT_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target tt_fuzz_all
fi
[ "$step" = build ] && exit 0
out="$build/fuzz-out"
rm -rf "$out"
mkdir -p "$out"
pids=()
names=()
for exe in "$build"/fuzz/*_fuzz; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  work="$out/$name"
  mkdir -p "$work/corpus"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/corpus/"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
        -artifact_prefix="$work/")
  [ -f "fuzz/$name.dict" ] && args+=(-dict="fuzz/$name.dict")
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} "$exe" "${args[@]}" "$work/corpus" >"$work/log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
if [ "${#pids[@]}" -eq 0 ]; then
  echo "fuzz: no fuzz target in $build/fuzz (build them first)" >&2
  exit 1
fi
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/${names[$i]}/log" | grep -o '[0-9]*$') inputs, no fault"
  else
    failed=1
    echo "fuzz ${names[$i]}: FAILED (log: $out/${names[$i]}/log)"
    tail -n 40 "$out/${names[$i]}/log"
  fi
done
exit $failed
