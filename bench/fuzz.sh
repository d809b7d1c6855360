#!/usr/bin/env bash
# The fuzz targets for longer than CI runs them: SECONDS each, side by side (default 10 minutes).
#   bench/fuzz.sh [SECONDS]
set -euo pipefail
exec bash "$(dirname "$0")/../scripts/fuzz.sh" "${1:-600}"
