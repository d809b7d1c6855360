#!/usr/bin/env bash
# Fails when a folder includes a folder above it. The order, lowest first:
#   engine ← records ← services ← battle ← abilities ← match ← startup ← lobby ← cards ← economy ←
#   social ← previews ← tutorial ← frontend ← app ← tools
# A file may include its own folder and the folders below it. tests/ and bench/ may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(engine records services battle abilities match startup lobby cards economy social previews tutorial
        frontend app tools)
# KNOWN EXCEPTIONS, "file -> folder": each one goes as the code is mended, and no new one is added.
# The list is meant to be empty.
known=(
)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
status=0
for from in "${layers[@]}"; do
  [ -d "$from" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    to=$(sed -E 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$hit")
    [ -n "${rank[$to]+x}" ] || continue
    if [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
      exception=0
      for k in "${known[@]}"; do [ "$k" = "$file -> $to" ] && exception=1; done
      if [ "$exception" -eq 0 ]; then
        echo "layering: $file includes $to/, a folder above $from/: ${hit#*:*:}" >&2
        status=1
      fi
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$from" --include='*.h' \
             --include='*.cpp' --include='*.hpp' || true)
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
