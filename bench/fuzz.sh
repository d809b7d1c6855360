#!/usr/bin/env bash
# The fuzz targets for longer than CI gives them: ./bench/fuzz.sh [seconds per target, default 600].
exec "$(dirname "$0")/../scripts/fuzz.sh" "${1:-600}"
