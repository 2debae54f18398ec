#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Run as root (or with sudo).
set -euo pipefail
packages=(
  cmake g++ make pkg-config                       # the build
  googletest libgtest-dev libgmock-dev            # the tests
  libfreetype-dev fonts-liberation2 libpng-dev    # text and screenshots
  binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64  # windres for the resources; the Windows build
  libsdl2-dev                                     # the real display
  imagemagick                                     # test pictures written by a real encoder
  xvfb xdotool x11-apps x11-utils python3         # tests on a real X display
  clang libclang-rt-dev                           # the fuzz targets
)
if [ "${ORVANEL_WITH_WINE:-1}" = 1 ]; then
  packages+=(wine wine64)                         # the Windows build, run as a user would
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
