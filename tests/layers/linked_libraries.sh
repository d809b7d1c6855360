#!/usr/bin/env bash
# linked_libraries.sh EXE with|without NAME...: fails unless each NAME is (with) or is not (without)
# among the shared libraries EXE loads, as ldd lists them.
set -euo pipefail
exe=$1
want=$2
shift 2
list=$(ldd "$exe")
grep -q 'libc\.so' <<<"$list" || { echo "ldd listed no C library for $exe:"; echo "$list"; exit 1; }
status=0
for name in "$@"; do
  if grep -q "lib${name#lib}[.-]" <<<"$list"; then found=1; else found=0; fi
  if [ "$want" = with ] && [ "$found" -eq 0 ]; then
    echo "$exe does not load $name"
    status=1
  elif [ "$want" = without ] && [ "$found" -eq 1 ]; then
    echo "$exe loads $name:"
    grep "lib${name#lib}[.-]" <<<"$list"
    status=1
  fi
done
exit "$status"
