#!/usr/bin/env bash
# Builds the Windows plugin DLL and writes the release package
# dist/VyrLumiveil-<version>-win64.zip: both DLLs, the VJ guide as README.md with the
# pictures it shows (beside it as in docs/), our licence and the person models' licence.
# The DLLs are checked (exports and imports) by the Windows build before they are packed.
# Usage: package.sh [BUILD_DIR]   (default: build-win in the repository)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$repo/build-win}

"$repo/scripts/windows/build.sh" "$build_dir"

version=$(awk '$1 == "#define" && $2 == "VYR_VERSION_MAJOR" { major = $3 }
               $1 == "#define" && $2 == "VYR_VERSION_MINOR" { minor = $3 }
               END { if (major != "" && minor != "") print major "." minor }' "$repo/plugin/plugin_version.h")
[[ -n $version ]] || { echo "no version in plugin/plugin_version.h" >&2; exit 1; }

zip_file=$repo/dist/VyrLumiveil-$version-win64.zip
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
for dll in VyrLumiveil.dll VyrPersonKey.dll; do
  cp "$build_dir/cmake/plugin/$dll" "$staging/"
  # The build keeps debug information for crash reports; VJs get the lean DLL.
  x86_64-w64-mingw32-strip --strip-debug "$staging/$dll"
done
cp "$repo/docs/VJ-GUIDE.md" "$staging/README.md"
cp "$repo/LICENSE.txt" "$staging/"
# The person models inside VyrPersonKey.dll come under their own licence.
cp "$repo/network/models/LICENSE-Apache-2.0.txt" "$staging/LICENSE-person-models.txt"
mapfile -t pictures < <("$repo/scripts/guide-pictures.sh" "$repo/docs/VJ-GUIDE.md")
for picture in "${pictures[@]}"; do
  mkdir -p "$staging/$(dirname "$picture")"
  cp "$repo/docs/$picture" "$staging/$picture"
done

mkdir -p "$repo/dist"
rm -f "$zip_file"
# No extra attributes: these files, the guide's pictures and nothing else.
(cd "$staging" && zip -q -X "$zip_file" VyrLumiveil.dll VyrPersonKey.dll README.md LICENSE.txt \
  LICENSE-person-models.txt "${pictures[@]}")
echo "package: $zip_file"
