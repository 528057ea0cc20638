#!/usr/bin/env bash
# Cross-builds the 64-bit Windows plugins VyrLumiveil.dll and VyrPersonKey.dll (and the
# Windows host test program) with mingw-w64, then checks what each DLL exports and imports.
# Usage: build.sh [BUILD_DIR]   (default: build-win in the repository)
# Result: BUILD_DIR/cmake/plugin/VyrLumiveil.dll and VyrPersonKey.dll
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(mkdir -p "${1:-$repo/build-win}" && cd "${1:-$repo/build-win}" && pwd)
cmake_dir=$build_dir/cmake

"$repo/scripts/install-deps.sh" windows
"$repo/scripts/windows/build-glew.sh" "$build_dir"

start=$(date +%s)
cmake -S "$repo" -B "$cmake_dir" \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVYR_GLEW_ROOT="$build_dir/glew" >"$build_dir/configure.log" ||
  { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$cmake_dir" -j"$(nproc)"
echo "Windows build: $(($(date +%s) - start)) s"

for plugin in VyrLumiveil VyrPersonKey; do
  "$repo/scripts/windows/check-dll.sh" "$cmake_dir/plugin/$plugin.dll"
done
