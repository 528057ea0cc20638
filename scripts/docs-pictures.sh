#!/usr/bin/env bash
# Renders the contact sheets the VJ guide shows (docs/pictures/): frames over time, every
# palette and every debris material, from the built-in performer. They are stored as 8-bit
# palette PNGs so the repository stays small. Run again after a change to the look.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target vyr-host VyrLumiveil

host=build/host/vyr-host
out=docs/pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

cell=(--quiet --rate 24 --cell-size 288x162)
"$host" sheet "${cell[@]}" --cells 6 --every 12 --columns 3 --out "$work/over-time.png"
"$host" sheet "${cell[@]}" --sweep Palette --at-frame 24 --columns 5 --out "$work/palettes.png"
# Debris at a generous amount, late enough for pieces to have broken off.
"$host" sheet "${cell[@]}" --sweep Material --at-frame 40 --columns 4 --set Debris=0.9 --out "$work/materials.png"

for sheet in over-time palettes materials; do
  ffmpeg -loglevel error -y -i "$work/$sheet.png" \
    -vf "split[a][b];[a]palettegen=max_colors=128:stats_mode=full[p];[b][p]paletteuse=dither=none" \
    "$out/$sheet.png"
done
du -ch "$out"/*.png
