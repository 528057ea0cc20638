#!/usr/bin/env bash
# The first command of the README: installs what is missing, builds the plugin and the
# reference host, and renders the built-in performer through the plugin into a short video
# and contact sheets under out/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target vyr-host VyrLumiveil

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
echo "out/demo: lumiveil.mp4, sheet.png (frames over time), palettes.png (every palette),"
echo "  materials.png (every debris material), info.txt"
