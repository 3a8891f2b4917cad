#!/bin/sh
# Installs the Debian packages that building, running and testing need, and
# only those that are missing; with the argument "fuzz" or "bench", what
# make fuzz or make bench adds.
# A fresh machine has no package lists, so they are fetched first when
# absent, and again if an install cannot find a package.
set -eu

packages="
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev
  libzip-dev zlib1g-dev
  libopenal-dev libvorbis-dev libogg-dev
  libsdl2-dev libsdl2-2.0-0 libx11-dev libgl1-mesa-dri xdotool
  libgl-dev libpng-dev libjpeg-dev
  libassimp-dev libmeshoptimizer-dev
  glslang-dev spirv-cross libspirv-cross-c-shared-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xauth
"
# "install-deps.sh fuzz" (make fuzz): clang with libFuzzer and its sanitizer
# runtimes, instead of the list above.
if [ "${1:-}" = "fuzz" ]; then
  packages="clang libclang-rt-14-dev"
fi
# "install-deps.sh bench" (make bench): the Lua 5.4 interpreter that the
# script VM is timed against.
if [ "${1:-}" = "bench" ]; then
  packages="lua5.4"
fi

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
