#!/usr/bin/env bash
# Fails when a folder includes a folder it does not depend on. The layers and their dependencies are
# the table in cmake/layers.txt, the same one the build makes its libraries from: a folder may include
# its own headers, its dependencies' and what they see. Includes with "../" and project headers in
# <...> are refused too, since they would get round that. tests/, bench/ and fuzz/ may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."
table=cmake/layers.txt
layers=()
declare -A deps
while IFS= read -r line; do
  [[ "$line" =~ ^([a-z_]+):(.*)$ ]] || continue
  layers+=("${BASH_REMATCH[1]}")
  deps[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
done <"$table"
# sees[folder]: " a b c " — the folder itself and every folder its dependencies reach.
declare -A sees
for f in "${layers[@]}"; do
  seen=" $f "
  todo=(${deps[$f]})
  while [ "${#todo[@]}" -gt 0 ]; do
    d=${todo[0]}
    todo=("${todo[@]:1}")
    if [ -z "${deps[$d]+x}" ]; then
      echo "layering: $table: $f depends on $d, which has no line of its own" >&2
      exit 1
    fi
    [[ "$seen" == *" $d "* ]] && continue
    seen+="$d "
    todo+=(${deps[$d]})
  done
  sees[$f]=$seen
done
# KNOWN EXCEPTIONS, "file -> folder": each one goes as the code is mended, and no new one is added.
# The list is meant to be empty.
known=(
)
status=0
for from in "${layers[@]}"; do
  [ -d "$from" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    text=${hit#*:*:}
    if [[ "$text" =~ include[[:space:]]*[\"\<]\.\./ ]]; then
      echo "layering: $file includes with \"../\"; name the header from its folder: $text" >&2
      status=1
      continue
    fi
    [[ "$text" =~ include[[:space:]]*([\"\<])([a-z_]+)/ ]] || continue
    quote=${BASH_REMATCH[1]}
    to=${BASH_REMATCH[2]}
    [ -n "${deps[$to]+x}" ] || continue
    if [ "$quote" = "<" ]; then
      echo "layering: $file includes a project header in <...>; use \"...\": $text" >&2
      status=1
    elif [[ "${sees[$from]}" != *" $to "* ]]; then
      exception=0
      for k in "${known[@]}"; do [ "$k" = "$file -> $to" ] && exception=1; done
      if [ "$exception" -eq 0 ]; then
        echo "layering: $file includes $to/, which $from/ does not depend on ($table): $text" >&2
        status=1
      fi
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$from" --include='*.h' --include='*.cpp' \
             --include='*.hpp' || true)
done
# An exception the code no longer needs is dropped from the list, so it cannot hide a new one.
for k in "${known[@]}"; do
  file=${k% -> *}
  to=${k#* -> }
  if [ ! -f "$file" ] || ! grep -qE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$to/" "$file"; then
    echo "layering: \"$k\" is listed as an exception but no longer happens; remove it from $0" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "layering: ok"
exit "$status"
