#!/usr/bin/env bash
# Installs what building and running the plugin needs on Debian 12.
# Usage: install-deps.sh [windows]
#   (no argument)  the Linux build, its tests and the demo: what the README's first command needs
#   windows        adds the Windows DLL's cross toolchain, wine with an X server, and zip
# Idempotent: packages already present are skipped by apt.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgl-dev libglew-dev
  glslang-tools
  libpng-dev
  ffmpeg
  # Reading the segmentation model files (header-only use).
  libflatbuffers-dev
  # Photographs of people (and of none) for the segmentation tests.
  opencv-doc python3-skimage
)
case "${1:-}" in
  "") ;;
  windows)
    # Cross compiler, GLEW and GoogleTest sources (scripts/windows), wine with an X server
    # to run the DLL (wine loads the X and GL libraries below at run time), zip for the
    # release package.
    packages+=(
      g++-mingw-w64-x86-64-posix dpkg-dev googletest
      wine wine64 xvfb xauth
      libgl1 libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxxf86vm1 libxfixes3
      zip unzip
    )
    ;;
  *) echo "usage: $0 [windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=""
  [[ $(id -u) -ne 0 ]] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
