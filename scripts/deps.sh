#!/usr/bin/env bash
# Installs the Debian packages the game, its services and its tests build on, where missing.
set -euo pipefail
pkgs=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libsqlite3-dev
      libsodium-dev libssl-dev libboost1.81-dev libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-nanum
      clang)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
