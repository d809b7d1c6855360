#!/usr/bin/env bash
# The relay next to the Colyseus peer under one Node load client (compare.js says what is measured).
# Installs the peer and the client's packages from npm into node_modules/ here on the first run (the
# versions pinned in package-lock.json; the folder is not committed), then starts and stops every
# server and load process itself and prints the ratios.
#   bench/rooms/peer/run.sh [--relay=PATH] [--rooms=100] [--procs=4] [--rounds=3] [--windows=3]
# PATH defaults to the Release build's build/release/services/rooms/server/toytactics-rooms.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
command -v node >/dev/null || { echo "run.sh: needs Node.js (node and npm)" >&2; exit 2; }
if [[ ! -d "$here/node_modules/@colyseus/core" || ! -d "$here/node_modules/colyseus.js" ]]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
relay="$root/build/release/services/rooms/server/toytactics-rooms"
args=()
for a in "$@"; do
  case "$a" in
    --relay=*) relay="${a#--relay=}" ;;
    *) args+=("$a") ;;
  esac
done
exec node "$here/compare.js" --relay="$relay" "${args[@]}"
