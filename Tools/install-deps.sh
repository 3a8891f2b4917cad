#!/bin/sh
# Installs the Debian packages that building, running and testing need, and
# only those that are missing. A fresh machine has no package lists, so they
# are fetched first when absent, and again if an install cannot find a package.
set -eu

packages="
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev
  libzip-dev zlib1g-dev
  libopenal-dev libvorbis-dev libogg-dev
  libsdl2-dev libsdl2-2.0-0 libx11-dev libgl1-mesa-dri xdotool
  libgl-dev libpng-dev libjpeg-dev
  xvfb xauth
"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if ! ls /var/lib/apt/lists/*_Packages* >/dev/null 2>&1; then
  $sudo apt-get update
fi
echo "Installing:$missing"
# shellcheck disable=SC2086
if ! $sudo apt-get install -y --no-install-recommends $missing; then
  $sudo apt-get update
  # shellcheck disable=SC2086
  $sudo apt-get install -y --no-install-recommends $missing
fi
