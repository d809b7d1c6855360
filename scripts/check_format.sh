#!/usr/bin/env bash
# Checks the C++ sources against .clang-format (clang-format from Debian).
#
# A difference fails the check; TT_FORMAT_STRICT=0 only reports them (e.g. while a change is under way).
strict=${TT_FORMAT_STRICT:-1}
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
# Sixteen files a clang-format run, on every core: one run a file, one after the other, took minutes.
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$(nproc)" sh -c \
  'for f; do [ -f "$f" ] || continue; clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' _ | sort)
if [ ${#bad[@]} -eq 0 ]; then
  echo "format: ok (${#files[@]} files)"
  exit 0
fi
printf 'format: %s differs from .clang-format\n' "${bad[@]}" >&2
echo "format: ${#bad[@]} of ${#files[@]} files differ; run clang-format -i on them" >&2
if [ "$strict" = 1 ]; then exit 1; fi
echo "format: not fatal yet (TT_FORMAT_STRICT=1 makes it so)" >&2
