#!/usr/bin/env bash
# Milliseconds per frame of the plugin and of a plain copy pass, their ratio, and the GPU
# milliseconds of each of the plugin's eight stages (its pass timer) at 1920x1080 and
# 3840x2160 with the default parameters; then, at both sizes, the frame with debris
# ("Material" "Sparks", "Debris" 1) against the same frame without it (the default
# "Material" is "None"); then "Vyr Person Key" with each model against the copy pass at
# both sizes; last, the person network alone for each model against a copy pass, with the
# picture at 1920x1080 and 3840x2160, and its first build with Mesa's shader cache off; then the
# person key on clips made from photographs (cuts, camera noise, pans, cost of each "Network Runs").
# Extra arguments go to every bench run of the first part (for example --set Glow=1.2 adds
# a run with that parameter set; --frames 60).
# BUILD_DIR picks the build folder (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [[ ! -x "$build/host/vyr-host" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc)" --target vyr-host VyrLumiveil VyrPersonKey vyr_person_network_bench vyr_person_key_show_bench > /dev/null
for size in 1920x1080 3840x2160; do
  "$build/host/vyr-host" bench --stages --size "$size" --frames 30 --warmup 30 "$@"
  echo
done
for size in 1920x1080 3840x2160; do
  # Warm-up long enough for the pool to fill: Sparks live about 0.9 s at 30 fps.
  "$build/host/vyr-host" bench --size "$size" --frames 6 --warmup 20 --set Material=Sparks --set Debris=1 |
    awk -v size="$size" '{ print }
      /^default parameters/ { plain = $3 }
      /^Material=Sparks/ { debris = $(NF - 2) }
      END { if (plain > 0) printf "debris at %s: %.2f ms against %.2f ms without, %.2fx\n", size, debris, plain, debris / plain }'
  echo
done
key="$build/plugin/VyrPersonKey.so"
for size in 1920x1080 3840x2160; do
  # The default parameters run the "Full Body" model; the --set run adds "Fast".
  "$build/host/vyr-host" bench --plugin "$key" --size "$size" --frames 20 --warmup 5 --set Model=Fast
  echo
done
MESA_SHADER_CACHE_DISABLE=true "$build/tests/vyr_person_network_bench" 10
MESA_SHADER_CACHE_DISABLE=true "$build/tests/vyr_person_network_bench" 10 stage
# The person key through a show: cuts, camera noise, pans and the cost of each "Network Runs".
"$build/tests/vyr_person_key_show_bench" "$key"
