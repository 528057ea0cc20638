#!/usr/bin/env bash
# Builds a static GLEW for 64-bit Windows from Debian's glew source package.
# Usage: build-glew.sh [BUILD_DIR]   (default: build-win in the repository)
# Result: BUILD_DIR/glew/include/GL/{glew,wglew}.h and BUILD_DIR/glew/lib/libglew32s.a.
# Cached: does nothing when the library is already there.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(mkdir -p "${1:-$repo/build-win}" && cd "${1:-$repo/build-win}" && pwd)
glew_root=$build_dir/glew
library=$glew_root/lib/libglew32s.a
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar

if [[ -f $library && -f $glew_root/include/GL/glew.h ]]; then
  echo "GLEW: cached $library"
  exit 0
fi

sudo_cmd=""
[[ $(id -u) -ne 0 ]] && sudo_cmd="sudo"

# apt-get source needs deb-src entries; Debian images ship binary entries only.
# Adds them for the Debian 12 (bookworm) archive in both forms of apt's sources; idempotent.
enable_bookworm_sources() {
  local changed=1 tmp
  tmp=$(mktemp)
  local deb822=/etc/apt/sources.list.d/debian.sources
  if [[ -f $deb822 ]]; then
    awk '
      function flush(  i, line) {
        for (i = 1; i <= n; i++) {
          line = buf[i]
          if (bookworm && line ~ /^Types:/ && line !~ /deb-src/) line = line " deb-src"
          print line
        }
        n = 0; bookworm = 0
      }
      /^[[:space:]]*$/ { flush(); print; next }
      { buf[++n] = $0 }
      /^Suites:([[:space:]]+bookworm(-[a-z]+)?)+[[:space:]]*$/ { bookworm = 1 }
      END { flush() }' "$deb822" >"$tmp"
    if ! cmp -s "$tmp" "$deb822"; then
      $sudo_cmd cp "$tmp" "$deb822"
      changed=0
    fi
  fi
  local classic=/etc/apt/sources.list
  if [[ -f $classic ]]; then
    # Each active "deb ... bookworm[-x] ..." line gets a matching deb-src line unless it has one.
    awk '
      NR == FNR { if ($1 == "deb-src") { $1 = ""; have[$0] = 1 } next }
      { print }
      $1 == "deb" && $0 ~ /[[:space:]]bookworm(-[a-z]+)?[[:space:]]/ {
        line = $0; $1 = ""
        if (!($0 in have)) { sub(/^deb/, "deb-src", line); print line; have[$0] = 1 }
      }' "$classic" "$classic" >"$tmp"
    if ! cmp -s "$tmp" "$classic"; then
      $sudo_cmd cp "$tmp" "$classic"
      changed=0
    fi
  fi
  rm -f "$tmp"
  return $changed
}

start=$(date +%s)
download_dir=$glew_root/download
mkdir -p "$download_dir"
if enable_bookworm_sources || [[ -z $(apt-cache showsrc glew 2>/dev/null) ]]; then
  $sudo_cmd apt-get update
fi
tarball=$(ls "$download_dir"/glew_*.orig.tar.* 2>/dev/null | head -n1 || true)
if [[ -z $tarball ]]; then
  (cd "$download_dir" && apt-get source --download-only glew)
  tarball=$(ls "$download_dir"/glew_*.orig.tar.* | head -n1)
fi

source_dir=$glew_root/source
rm -rf "$source_dir"
mkdir -p "$source_dir"
tar -xf "$tarball" -C "$source_dir" --strip-components=1

mkdir -p "$glew_root/include/GL" "$glew_root/lib"
$cc -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$source_dir/include" -c "$source_dir/src/glew.c" -o "$glew_root/glew.o"
rm -f "$library"
$ar rcs "$library" "$glew_root/glew.o"
cp "$source_dir/include/GL/glew.h" "$source_dir/include/GL/wglew.h" "$glew_root/include/GL/"
echo "GLEW: built $library from $(basename "$tarball") in $(($(date +%s) - start)) s"
