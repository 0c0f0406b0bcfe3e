#!/usr/bin/env bash
# Installs the Debian 12 packages Ridgeline needs that are not on this machine yet.
# Nothing is installed when everything is present. Uses sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang-format
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev librecast-dev libopenal-dev
  libcurl4-openssl-dev libpugixml-dev libsqlite3-dev libstb-dev fonts-dejavu-core
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  clang libclang-rt-14-dev
  xdg-utils libgl1-mesa-dri libegl1 libegl-mesa0 libegl-dev libgl-dev xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
