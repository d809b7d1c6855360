#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${TT_BUILD_DIR:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTT_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target toytactics
exec "$build/app/toytactics" "$@"
