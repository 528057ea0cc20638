#!/usr/bin/env bash
# Milliseconds per frame of the debris render pass (production), of its per-pixel reference and
# of a plain copy, with 96 live "Sparks" pieces at 1920x1080 and 3840x2160, in one run.
# Arguments: frames of the pass and the copy (default 5), of the reference (default 1;
# 0 leaves the reference out). BUILD_DIR picks the build folder (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [[ ! -d "$build" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc)" --target vyr_debris_render_bench > /dev/null
"$build/tests/vyr_debris_render_bench" "$@"
