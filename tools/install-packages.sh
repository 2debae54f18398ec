#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Works as root and as a
# user with sudo: it asks for root (re-running itself under sudo) only when something is missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config                       # the build
  googletest libgtest-dev libgmock-dev            # the tests
  libfreetype-dev fonts-liberation2 libpng-dev    # text and screenshots
  binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64  # windres for the resources; the Windows build
  nsis                                            # its per-user installer, orvanel-setup.exe
  libsdl2-dev libx11-dev libxinerama-dev         # the real display; its grabs, other programs' X windows, every monitor
  imagemagick                                     # test pictures written by a real encoder
  xvfb xdotool x11-apps x11-utils python3         # tests on a real X display
  xserver-xephyr openbox twm                      # two monitors, window managers
  libxrandr-dev x11-xserver-utils picom xcompmgr  # screens that change (xrandr), compositors
  x11-xkb-utils xkb-data                          # keyboard layouts set on the test servers
  xwayland wtype                                  # the saver on XWayland under those compositors
  xscreensaver                                    # the saver as an xscreensaver module
  libwayland-dev libxkbcommon-dev wayland-protocols  # the native Wayland display
  sway swayidle grim weston kwin-wayland jq       # its tests: compositors, idle timeouts, screenshots, sway's tree
  clang libclang-rt-dev                           # the fuzz targets
  libvips-dev                                     # orvanel-import: decoding and resizing photos
  libvips-tools webp libimage-exiftool-perl       # its tests: photos in every format, EXIF tags
  man-db groff-base desktop-file-utils            # the installed files' checks: man page, entry
  dpkg-dev file lintian                           # the Debian package (dpkg-shlibdeps), its checks
  libgs-common                                    # an Adobe RGB colour profile for the import tests
)
if [ "${ORVANEL_WITH_WINE:-1}" = 1 ]; then
  packages+=(wine wine64)                         # the Windows build, run as a user would
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-packages.sh: missing ${missing[*]}; run this script as root (there is no sudo here)" >&2
    exit 1
  fi
  exec sudo ORVANEL_WITH_WINE="${ORVANEL_WITH_WINE:-1}" bash "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
