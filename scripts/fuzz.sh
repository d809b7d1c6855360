#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in build/fuzz and runs each for the given
# number of seconds (default 20): ./scripts/fuzz.sh [seconds]. A find stops it with the crashing input
# in build/fuzz/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${TT_FUZZ_BUILD_DIR:-build/fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is not installed (apt-get install clang)" >&2
  exit 1
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTT_SANITIZE=ON -DTT_FUZZ=ON -DTT_FUZZ_SECONDS="$seconds" -DTT_FRONTEND=OFF -DTT_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target save_reader_fuzz room_decoder_fuzz seed_file_fuzz
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" -L fuzz --output-on-failure -j "$(nproc)"
