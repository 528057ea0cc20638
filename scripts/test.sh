#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: Linux, then the Windows DLL under
# wine, then the release package.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh windows
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure)
./scripts/sanitize/run.sh
./scripts/windows/test.sh
./scripts/package.sh
tests/package/check-package.sh build/host/vyr-host
