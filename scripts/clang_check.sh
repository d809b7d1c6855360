#!/usr/bin/env bash
# Compiles every source of the project (the game, the servers, the tools, every test and benchmark)
# with clang in a Release configuration and -Werror, without generating code:
#   scripts/clang_check.sh [BUILD_DIR]
# clang's warnings come from its front end, which runs in full under -fsyntax-only, so this finds what
# a complete clang build would at a fraction of its time; GCC's Release build (scripts/test.sh) covers
# the warnings that need the optimiser. Every compile command CMake writes is run, so a new target or
# folder is checked without a change here.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${TT_CLANG_BUILD_DIR:-build/clang-check}}
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
# The precompiled headers are built first (two compiles) and read by every source that uses them: the
# pass then takes a third of its time without them. They need Ninja's way to name them as targets; with
# another generator the sources parse their headers themselves.
pch=OFF
if [ ${#generator[@]} -gt 0 ] || grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt" 2>/dev/null; then
  pch=ON
fi
cmake "${generator[@]}" -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DTT_SHARED_LIBS=ON -DTT_WERROR=ON -DTT_PCH=$pch -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
if [ "$pch" = ON ]; then
  mapfile -t headers < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.pch\): .*/\1/p')
  [ ${#headers[@]} -eq 0 ] || ninja -C "$build" "${headers[@]}"
fi
python3 - "$build/compile_commands.json" "${TT_JOBS:-$(nproc)}" <<'EOF'
import concurrent.futures, json, shlex, subprocess, sys

# The precompiled headers' own sources were compiled above.
entries = [e for e in json.load(open(sys.argv[1])) if not e["file"].endswith("cmake_pch.hxx.cxx")]
jobs = int(sys.argv[2])

def syntax_only(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        # The object and dependency files are never written: their options would only be unused.
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD"):
            continue
        out.append(a)
    out.append("-fsyntax-only")
    r = subprocess.run(out, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], r.returncode, r.stdout + r.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for file, code, text in pool.map(syntax_only, entries):
        if code != 0 or text.strip():
            sys.stderr.write(text)
        if code != 0:
            failed += 1
            sys.stderr.write(f"clang check: {file} fails\n")
print(f"clang check: {len(entries) - failed} of {len(entries)} sources compile with -Werror")
sys.exit(1 if failed else 0)
EOF
