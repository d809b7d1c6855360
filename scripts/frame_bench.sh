#!/usr/bin/env bash
# The game's frame and memory in a real window, as a player meets them: the render benchmark's window
# parts (the lobby, a battle, and a battle with a unit walking so that every frame is drawn, ten seconds
# each; the idle lobby; lobby and battle in turn) run under a virtual display of their own, once with
# SDL's software renderer and once with Mesa's GL on the CPU.
# Each figure is printed with its goal beside it (goal_*). Builds the benchmark in Release first.
#
#   scripts/frame_bench.sh [--benchmark_filter=REGEX]   (default: the window parts)
#
# Mesa's GL rasterises on threads of its own, as many as the machine has cores unless LP_NUM_THREADS
# says otherwise: a setting of the environment, left as the player's machine has it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TT_BUILD_DIR:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTT_SANITIZE=OFF -DTT_SHARED_LIBS=ON >/dev/null
cmake --build "$build" -j "${TT_BUILD_JOBS:-4}" --target frontend_render_bench
bench="$build/bench/frontend/frontend_render_bench"
filter=${1:---benchmark_filter=^Window|^IdleLobbyWindow}

# A display number nobody uses, the server stopped when this script ends.
display=$((100 + RANDOM % 400))
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

for driver in software opengl; do
  echo "== renderer: $driver"
  DISPLAY=":$display" SDL_RENDER_DRIVER=$driver "$bench" "$filter" --benchmark_counters_tabular=true
done
