#!/usr/bin/env bash
# The first command of the README: installs what is missing, builds the plugin and the
# reference host, and renders the built-in performer through the plugin into a short video
# and contact sheets under out/demo/; then a real photograph of a person through the chain
# "Vyr Person Key" -> "Vyr Lumiveil", which keys her and turns her into a light body; then
# the key's stage mode on a moving stage-like clip.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target vyr-host VyrLumiveil VyrPersonKey vyr_stage_key_eval

out=out/demo
host=build/host/vyr-host
mkdir -p "$out"
"$host" info > "$out/info.txt"
# Three seconds at 24 fps keeps the software renderer's run short.
# Sparks break off the moving limbs.
"$host" render --size 1280x720 --frames 72 --rate 24 --set Material=Sparks --set Debris=1 --video "$out/lumiveil.mp4"
"$host" sheet --cells 6 --every 12 --rate 24 --out "$out/sheet.png"
"$host" sheet --sweep Palette --at-frame 24 --rate 24 --out "$out/palettes.png"
# Every debris material ("None" first) one second in, when the first pieces fly; Bg 0 shows
# the pieces behind the body's plane too.
"$host" sheet --sweep Material --at-frame 24 --rate 24 --set Debris=1 --set Bg=0 --columns 6 --out "$out/materials.png"
# The public-domain astronaut photograph (python3-skimage), held for a second and a half so
# the light body's trails and bloom build up.
still=$(mktemp -d)
trap 'rm -rf "$still"' EXIT
for n in $(seq -w 0 35); do cp /usr/lib/python3/dist-packages/skimage/data/astronaut.png "$still/frame_$n.png"; done
"$host" render --quiet --input "$still" --plugin build/plugin/VyrPersonKey.so --plugin build/plugin/VyrLumiveil.so \
  --rate 24 --png "$out/person-chain"
# The stage mode on a moving stage-like clip made from the photographs: a footballer crossing
# a dark stage, growing and shrinking, leaving and coming back; the keyed clip and its tracks.
build/tests/vyr_stage_key_eval build/plugin/VyrPersonKey.so --size 640x360 --clip-frames 48 --write-only "$still/stage"
for view in Keyed Tracks; do
  "$host" render --quiet --input "$still/stage/clip" --plugin build/plugin/VyrPersonKey.so --rate 24 \
    --set Model="Stage Lite" --set View="$view" --video "$out/stage-$view.mp4"
done
echo "out/demo: lumiveil.mp4, sheet.png (frames over time), palettes.png (every palette),"
echo "  materials.png (every debris material), info.txt, person-chain/ (a photograph keyed by"
echo "  Vyr Person Key and lit by Vyr Lumiveil; the last frame shows the built-up look),"
echo "  stage-Keyed.mp4 and stage-Tracks.mp4 (the stage mode on a moving stage-like clip)"
