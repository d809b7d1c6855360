#!/usr/bin/env bash
# Installs the Debian packages the game, its services and its tests build on, where missing.
# "a|b" is satisfied by either package; when neither is installed, the first is: a machine that already
# has a versioned Boost keeps it, a fresh one gets the release's default.
set -euo pipefail
pkgs=(g++ clang libclang-rt-14-dev cmake make ninja-build pkg-config libgtest-dev libbenchmark-dev nlohmann-json3-dev
      libsqlite3-dev libpq-dev postgresql libhiredis-dev redis-server libsodium-dev libidn2-dev libssl-dev libcurl4-openssl-dev python3-aiosmtpd "libboost-dev|libboost1.81-dev|libboost1.83-dev" libcli11-dev
      libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev librsvg2-dev fonts-nanum clang-format)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for entry in "${pkgs[@]}"; do
  IFS='|' read -r -a choices <<<"$entry"
  found=0
  for p in "${choices[@]}"; do
    if installed "$p"; then found=1; break; fi
  done
  [ "$found" -eq 1 ] || missing+=("${choices[0]}")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
