#!/usr/bin/env bash
# The checks CI runs besides the tests: formatting and the folder layering (cmake/layers.txt, the
# table the build makes its libraries from).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check_format.sh
bash scripts/check_layers.sh
