#!/usr/bin/env bash
# Renders the contact sheets the VJ guide shows (docs/pictures/): frames over time, every
# palette and every debris material, from the built-in performer; then "Vyr Person Key" on
# the public-domain astronaut and CC0 cameraman photographs (python3-skimage): its views, the
# edge refinement, the light body drawn from its key, and its stage mode on a stage-like frame.
# They are stored as 8-bit palette PNGs so the repository stays small. Run again after a
# change to the look.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target vyr-host VyrLumiveil VyrPersonKey vyr_stage_key_eval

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

key=build/plugin/VyrPersonKey.so
photos=/usr/lib/python3/dist-packages/skimage/data
mkdir -p "$work/astronaut" "$work/camera" "$work/keyed" "$work/chain"
cp "$photos/astronaut.png" "$work/astronaut/"
cp "$photos/camera.png" "$work/camera/"
photo=(--quiet --plugin "$key" --cell-size 256x256 --at-frame 0)
# The whole-frame models' views ("Tracks" belongs to the stage models).
"$host" sheet "${photo[@]}" --input "$work/astronaut" --sweep View --values 0,1,2 --out "$work/person-key-views.png"
"$host" sheet "${photo[@]}" --input "$work/camera" --set View=Matte --sweep Edge_Refinement --values 0,1 \
  --out "$work/person-key-refinement.png"
# The chain: the keyed photograph, held for a second, through the light body.
"$host" render --quiet --plugin "$key" --input "$work/astronaut" --png "$work/keyed"
for n in $(seq -w 1 29); do cp "$work/keyed/frame_00000.png" "$work/keyed/frame_000$n.png"; done
"$host" sheet --quiet --input "$work/keyed" --cell-size 256x256 --cells 2 --every 14 --out "$work/person-key-chain.png"

# The stage mode on a stage-like frame made from the photographs (two people, one of them a
# bent-over cameraman the detector misses), held a few frames so both tracks are live.
build/tests/vyr_stage_key_eval "$key" --size 640x360 --clip-frames 1 --write-only "$work/stage"
mkdir -p "$work/two"
for n in 0 1 2 3 4 5 6 7; do cp "$work/stage/stills/two-people.png" "$work/two/frame_$n.png"; done
"$host" sheet --quiet --plugin "$key" --input "$work/two" --cell-size 320x180 --at-frame 7 --set Model="Stage Lite" \
  --set Performers=2 --sweep View --values 0,1,3 --out "$work/person-key-stage.png"

for sheet in over-time palettes materials person-key-views person-key-refinement person-key-chain person-key-stage; do
  ffmpeg -loglevel error -y -i "$work/$sheet.png" \
    -vf "split[a][b];[a]palettegen=max_colors=128:stats_mode=full[p];[b][p]paletteuse=dither=none" \
    "$out/$sheet.png"
done
du -ch "$out"/*.png
