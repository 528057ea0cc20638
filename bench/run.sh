#!/usr/bin/env bash
# Milliseconds per frame of the plugin and of a plain copy pass, their ratio, and the GPU
# milliseconds of each of the plugin's eight stages (its pass timer) at 1920x1080 and
# 3840x2160 with the default parameters. Extra arguments go to every bench run (for
# example --set Glow=1.2 adds a run with that parameter set; --frames 60).
# BUILD_DIR picks the build folder (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [[ ! -x "$build/host/vyr-host" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc)" --target vyr-host VyrLumiveil > /dev/null
for size in 1920x1080 3840x2160; do
  "$build/host/vyr-host" bench --stages --size "$size" --frames 30 --warmup 30 "$@"
  echo
done
