#!/usr/bin/env bash
# Installs what building, testing and running the plugin needs on Debian 12.
# Idempotent: packages already present are skipped by apt.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgl-dev libglew-dev
  glslang-tools
  libpng-dev
  ffmpeg
)
# The Windows DLL: cross compiler, GLEW and GoogleTest sources (scripts/windows), and wine
# with an X server to run it; wine loads the X and GL libraries below at run time.
packages+=(
  g++-mingw-w64-x86-64-posix dpkg-dev googletest
  wine wine64 xvfb xauth
  libgl1 libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxxf86vm1 libxfixes3
)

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
