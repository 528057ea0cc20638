#!/usr/bin/env bash
# Builds the Windows plugin DLL and the Windows test program (host tests and platform
# tests), then runs it in a Windows process under wine. Exit code: the test program's.
# Usage: test.sh [BUILD_DIR]   (default: build-win in the repository)
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(mkdir -p "${1:-$repo/build-win}" && cd "${1:-$repo/build-win}" && pwd)

"$repo/scripts/windows/build.sh" "$build_dir"

# The tests find the plugin DLLs next to them, in the folder they run from.
test_dir=$build_dir/cmake/tests/windows
log=$build_dir/windows-tests.log
export FX_DEMO_CLOCK=1

start=$(date +%s)
status=0
(cd "$test_dir" && "$repo/scripts/windows/run-in-wine.sh" "$build_dir" "$log" "$test_dir/vyr_windows_tests.exe" \
  --gtest_brief=1) || status=$?
cat "$log"
echo "Windows tests: exit code $status after $(($(date +%s) - start)) s under wine"
exit $status
