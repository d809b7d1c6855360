#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan, runs every test. Each
# build proves one thing the others cannot, in the cheapest form that still proves it:
#   - the sanitizer build (Debug, ASan+UBSan, line tables only): every test runs on it;
#   - a ThreadSanitizer build of the servers' libraries and their threaded tests only: the relay and
#     the back end run threads, and only TSan sees their races;
#   - a Release build with GCC of everything (the game, the servers, the tools, every test and
#     benchmark): the warnings that only GCC's optimiser finds, and a quick share of the tests on
#     optimised code (the rest is the same code the sanitizer build tests);
#   - a clang pass over every source, front end only (scripts/clang_check.sh): clang's warnings are
#     its front end's, so generating code would find nothing more;
#   - the fuzz targets (clang, libFuzzer), run briefly at the end.
# The other builds run at the lowest priority from the start, beside the sanitizer build and then
# beside its tests: they take the cores those leave idle (the last links, the tests that run alone).
# The steps after the tests need the TSan, fuzz and Release builds, not the clang pass, which goes on
# beside them. Every build treats a compiler warning as an error. Each step's start is logged with
# the seconds since the start of the run.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
# Each step's start also gives the CPU seconds of what the shell logging it has run so far (on a busy
# machine the figure to go by; the builds beside the tests count theirs apart).
ticks=$(getconf CLK_TCK)
step() {
  local pid=$BASHPID
  echo "== $* (at $((SECONDS - started)) s, $(awk -v t="$ticks" '{printf "%d", ($14 + $15 + $16 + $17) / t}' \
    "/proc/$pid/stat") CPU s)"
}
step "dependencies"
bash scripts/deps.sh
step "checks"
bash scripts/checks.sh
# Ninja where it is installed (scripts/deps.sh installs it): one graph of the whole build, scheduled
# across every core, where make walks target by target. A build folder configured before keeps the
# generator it has.
generator() { if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null; then echo "-GNinja"; fi; }
# A compiler cache where one is installed (CMake finds ccache): keyed on paths relative to this
# clone, so a clone in another folder hits what the last one left. The precompiled headers need the
# sloppiness ccache documents for them.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
build=${TT_BUILD_DIR:-build/test}
# The other builds go one after the other at the lowest priority (two at once, each on every core, beside
# the sanitizer build's would not fit in memory): the sanitizer build and then the tests take the cores
# they need. The TSan, fuzz and Release builds go first, as the steps after the tests need them; a
# marker file says when those three are done.
release=${TT_RELEASE_BUILD_DIR:-build/release-check}
tsan=${TT_TSAN_BUILD_DIR:-build/tsan}
clang_check=${TT_CLANG_BUILD_DIR:-build/clang-check}
# The threaded server tests: the relay's and the back end's, with their networks and shared stores (the
# files named in TT_THREADED_TESTS in CMakeLists.txt, two test programs).
tsan_tests=(services_threaded_tests services_threaded_network_tests)
build_release() { # Release with GCC, -Werror, every target
  cmake $(generator "$release") -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
    -DTT_SHARED_LIBS=ON -DTT_WERROR=ON >/dev/null && cmake --build "$release" -j "$(nproc)"
}
build_tsan() {
  cmake $(generator "$tsan") -S . -B "$tsan" -DCMAKE_BUILD_TYPE=Debug -DTT_TSAN=ON -DTT_SHARED_LIBS=ON \
    -DTT_WERROR=ON -DTT_PCH=OFF -DTT_FRONTEND=OFF -DTT_BENCHMARKS=OFF >/dev/null &&
    cmake --build "$tsan" -j "$(nproc)" --target "${tsan_tests[@]}" toytactics-rooms
}
builds_log=$(mktemp "${TMPDIR:-/tmp}/tt_builds.XXXXXX")
tail_ready="$builds_log.ready"
other_builds() {
  renice -n 19 "$BASHPID" >/dev/null
  step "ThreadSanitizer build" && build_tsan &&
    step "fuzz build" && TT_FUZZ_STEP=build bash scripts/fuzz.sh &&
    step "Release build, GCC" && build_release && touch "$tail_ready" &&
    step "Release check, clang" && bash scripts/clang_check.sh "$clang_check" && step "builds done"
}
# Ends the builds beside (their processes, children first) when this script stops before them.
stop_tree() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do stop_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
stop_builds() {
  if [ -n "${builds:-}" ] && kill -0 "$builds" 2>/dev/null; then stop_tree "$builds"; fi
  rm -f "$builds_log" "$tail_ready"
}
trap stop_builds EXIT
other_builds >"$builds_log" 2>&1 &
builds=$!
step "sanitizer build"
cmake $(generator "$build") -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTT_SANITIZE=ON -DTT_SHARED_LIBS=ON \
  -DTT_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
# The back-end tests run on PostgreSQL too: a throwaway server on loopback, in a folder of its own,
# stopped and removed when this script ends. initdb refuses to run as root, so root runs it as the
# postgres user. No server, no test run: the PostgreSQL cases are never skipped here.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pg_bin" ] || [ ! -x "$pg_bin/initdb" ]; then
  echo "test.sh: PostgreSQL's initdb is missing (scripts/deps.sh installs the postgresql package)" >&2
  exit 1
fi
pg_dir=$(mktemp -d "${TMPDIR:-/tmp}/tt_pg.XXXXXX")
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
[ "$(id -u)" -eq 0 ] && chown postgres: "$pg_dir"
stop_pg() {
  as_pg "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pg_dir"
}
trap 'stop_pg; stop_builds' EXIT
pg_password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
(umask 077 && echo "$pg_password" >"$pg_dir/pw")
[ "$(id -u)" -eq 0 ] && chown postgres: "$pg_dir/pw"
as_pg "$pg_bin/initdb" -D "$pg_dir/data" -U tt --pwfile="$pg_dir/pw" -A scram-sha-256 -E UTF8 --locale=C \
  >"$pg_dir/initdb.log" 2>&1 || { cat "$pg_dir/initdb.log" >&2; echo "test.sh: initdb failed" >&2; exit 1; }
rm -f "$pg_dir/pw"
pg_port=""
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  # Durability is of no use to a server that goes at the end of the run.
  if as_pg "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 30 start -o \
    "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$pg_dir -c max_connections=300 \
     -c fsync=off -c synchronous_commit=off -c full_page_writes=off" >/dev/null; then
    pg_port=$port
    break
  fi
done
if [ -z "$pg_port" ]; then
  cat "$pg_dir/server.log" >&2 || true
  echo "test.sh: the PostgreSQL test server did not start" >&2
  exit 1
fi
export TT_TEST_PG="host=127.0.0.1 port=$pg_port user=tt password=$pg_password dbname=postgres"
# The relay processes share their rooms through Redis: a throwaway one on loopback too, keeping
# nothing on disk, stopped and removed at the end. No server, no test run: those cases never skip.
if ! command -v redis-server >/dev/null || ! command -v redis-cli >/dev/null; then
  echo "test.sh: redis-server is missing (scripts/deps.sh installs it)" >&2
  exit 1
fi
redis_dir=$(mktemp -d "${TMPDIR:-/tmp}/tt_redis.XXXXXX")
redis_port=""
stop_redis() {
  if [ -n "$redis_port" ]; then redis-cli -h 127.0.0.1 -p "$redis_port" shutdown nosave >/dev/null 2>&1 || true; fi
  if [ -f "$redis_dir/redis.pid" ]; then kill "$(cat "$redis_dir/redis.pid")" 2>/dev/null || true; fi
  rm -rf "$redis_dir"
}
trap 'stop_redis; stop_pg; stop_builds' EXIT
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  redis-server --bind 127.0.0.1 --port "$port" --dir "$redis_dir" --save "" --appendonly no \
    --daemonize yes --pidfile "$redis_dir/redis.pid" --logfile "$redis_dir/redis.log" >/dev/null 2>&1 || continue
  for _ in $(seq 50); do
    if redis-cli -h 127.0.0.1 -p "$port" ping 2>/dev/null | grep -q PONG; then redis_port=$port; break; fi
    sleep 0.1
  done
  [ -n "$redis_port" ] && break
  [ -f "$redis_dir/redis.pid" ] && kill "$(cat "$redis_dir/redis.pid")" 2>/dev/null || true
done
if [ -z "$redis_port" ]; then
  cat "$redis_dir/redis.log" >&2 || true
  echo "test.sh: the Redis test server did not start" >&2
  exit 1
fi
export TT_TEST_REDIS="127.0.0.1:$redis_port"
# The mail tests run throwaway SMTP servers (aiosmtpd) on loopback themselves, stopping and starting
# them as a case needs; here they are required, so a missing package fails them instead of skipping.
if ! /usr/bin/python3 -c 'import aiosmtpd' 2>/dev/null; then
  echo "test.sh: python3-aiosmtpd is missing (scripts/deps.sh installs it)" >&2
  exit 1
fi
export TT_TEST_SMTP_REQUIRED=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
step "tests"
ctest_status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || ctest_status=$?
# The steps after the tests start once the builds they need are done (or the builds stopped).
while [ ! -e "$tail_ready" ] && kill -0 "$builds" 2>/dev/null; do sleep 1; done
after_status=0
if [ "$ctest_status" -eq 0 ] && [ -e "$tail_ready" ]; then
  step "Release tests and fuzzing"
  # The fuzz targets, briefly (bench/fuzz.sh runs them longer), beside the Release build's quick share:
  # the layering checks and the engine's, battle's and records' tests.
  TT_FUZZ_STEP=run bash scripts/fuzz.sh "${TT_FUZZ_SECONDS:-20}" &
  fuzzing=$!
  ctest --test-dir "$release" --output-on-failure -j "$(nproc)" -L '^(layers|engine|battle|records)_' ||
    after_status=$?
  wait "$fuzzing" || after_status=$?
  step "ThreadSanitizer tests"
  # The threaded server tests under ThreadSanitizer (on the PostgreSQL and Redis servers above).
  TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
    ctest --test-dir "$tsan" --output-on-failure -j "$(nproc)" -L "^($(IFS='|'; echo "${tsan_tests[*]}"))\$" ||
    after_status=$?
fi
builds_status=0
wait "$builds" || builds_status=$?
builds=""
if [ "$builds_status" -ne 0 ]; then
  cat "$builds_log" >&2
  echo "test.sh: a build beside the sanitizer build failed" >&2
fi
grep '^== ' "$builds_log" || true
if [ "$ctest_status" -ne 0 ]; then
  # Each failed test's first failure lines once more at the very end, where a reader of only the
  # last lines of a long log still finds why.
  echo "== why the failed tests failed"
  awk '/^[0-9]+\/[0-9]+ Testing: /{name=$0; n=0; more=0}
       /: Failure$|error:|Sanitizer/{if (n == 0) print name; more=7}
       more > 0 && n < 40 {print "  " $0; n++; more--}' \
    "$build/Testing/Temporary/LastTest.log" 2>/dev/null | tail -n 120 || true
fi
[ "$ctest_status" -eq 0 ] || exit "$ctest_status"
[ "$builds_status" -eq 0 ] || exit "$builds_status"
[ "$after_status" -eq 0 ] || exit "$after_status"
step "done"
