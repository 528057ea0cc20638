#!/usr/bin/env bash
# Builds the Windows plugin DLL and the Windows host test program, then runs the host
# checks in a Windows process under wine. Exit code: the test program's.
# Usage: test.sh [BUILD_DIR]   (default: build-win in the repository)
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(mkdir -p "${1:-$repo/build-win}" && cd "${1:-$repo/build-win}" && pwd)

"$repo/scripts/windows/build.sh" "$build_dir"

program=$build_dir/cmake/host/wintest/vyr_wintest.exe
dll=$build_dir/cmake/plugin/VyrLumiveil.dll
log=$build_dir/wintest.log

start=$(date +%s)
status=0
"$repo/scripts/windows/run-in-wine.sh" "$build_dir" "$log" "$program" "$dll" || status=$?
cat "$log"
echo "Windows host checks: exit code $status after $(($(date +%s) - start)) s under wine"
exit $status
