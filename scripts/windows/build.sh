#!/usr/bin/env bash
# Cross-builds the 64-bit Windows plugin VyrLumiveil.dll (and the Windows host test program)
# with mingw-w64, then checks what the DLL exports and imports.
# Usage: build.sh [BUILD_DIR]   (default: build-win in the repository)
# Result: BUILD_DIR/cmake/plugin/VyrLumiveil.dll
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(mkdir -p "${1:-$repo/build-win}" && cd "${1:-$repo/build-win}" && pwd)
cmake_dir=$build_dir/cmake

"$repo/scripts/windows/build-glew.sh" "$build_dir"

start=$(date +%s)
cmake -S "$repo" -B "$cmake_dir" \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVYR_GLEW_ROOT="$build_dir/glew" >"$build_dir/configure.log" ||
  { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$cmake_dir" -j"$(nproc)"
echo "Windows build: $(($(date +%s) - start)) s"

dll=$cmake_dir/plugin/VyrLumiveil.dll
[[ -f $dll ]] || { echo "missing $dll" >&2; exit 1; }

# A host resolves plugMain and SetLogCallback and nothing else; a user machine has only
# system DLLs, so anything from the mingw runtime must have been linked in statically.
dump=$(x86_64-w64-mingw32-objdump -p "$dll")
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
               table && /^\t\[/ { print $NF; next }
               table { exit }' <<<"$dump" | LC_ALL=C sort | tr '\n' ' ')
imports=$(awk '/^\tDLL Name: / { print $3 }' <<<"$dump" | sort -f | tr '\n' ' ')
echo "exports: $exports"
echo "imports: $imports"
status=0
if [[ $exports != "SetLogCallback plugMain " ]]; then
  echo "FAIL: the DLL must export exactly plugMain and SetLogCallback" >&2
  status=1
fi
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll opengl32.dll shell32.dll user32.dll "
for imported in $imports; do
  if [[ $system_dlls != *" ${imported,,} "* ]]; then
    echo "FAIL: the DLL imports $imported, which is not a Windows system DLL" >&2
    status=1
  fi
done
exit $status
