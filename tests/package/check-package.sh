#!/usr/bin/env bash
# Checks a release package as a VJ receives it: unpacked, it holds exactly the two DLLs, the
# README (the VJ guide), every picture the guide shows and the two licences; each DLL passes
# the export and import check; it is named after the version the plugin reports to a host.
# Usage: check-package.sh VYR_HOST   (the Linux reference host, built with the plugin)
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
host=$1

# The package must be named after the version the plugin reports.
version=$("$host" info | awk '$1 == "Version" { print $2 }')
zip_file=$repo/dist/VyrLumiveil-$version-win64.zip
[[ -n $version && -f $zip_file ]] || { echo "FAIL: no package $zip_file for the plugin's version '$version'" >&2; exit 1; }

unzip -l "$zip_file"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip_file" -d "$unpacked"

status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cmp -s "$unpacked/README.md" "$repo/docs/VJ-GUIDE.md" || fail "README.md is not docs/VJ-GUIDE.md"
# The pictures the packed guide shows, each where the guide looks for it.
mapfile -t pictures < <([[ -f $unpacked/README.md ]] && "$repo/scripts/guide-pictures.sh" "$unpacked/README.md")
for picture in "${pictures[@]}"; do
  if [[ ! -f $unpacked/$picture ]]; then
    fail "the guide shows $picture, which the package does not hold"
  elif ! cmp -s "$unpacked/$picture" "$repo/docs/$picture"; then
    fail "$picture differs from docs/$picture"
  fi
done

contents=$(cd "$unpacked" && find . -mindepth 1 -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
expected=$(printf '%s\n' LICENSE-person-models.txt LICENSE.txt README.md VyrLumiveil.dll VyrPersonKey.dll \
  "${pictures[@]}" | LC_ALL=C sort | tr '\n' ' ')
[[ $contents == "$expected" ]] ||
  fail "the package must hold exactly the two DLLs, README.md, the two licences and the guide's pictures, not: $contents"
cmp -s "$unpacked/LICENSE.txt" "$repo/LICENSE.txt" || fail "LICENSE.txt differs from the repository's"
cmp -s "$unpacked/LICENSE-person-models.txt" "$repo/network/models/LICENSE-Apache-2.0.txt" ||
  fail "LICENSE-person-models.txt is not the models' licence"
for dll in VyrLumiveil.dll VyrPersonKey.dll; do
  [[ -f $unpacked/$dll ]] && { "$repo/scripts/windows/check-dll.sh" "$unpacked/$dll" || status=1; }
done

((status == 0)) && echo "package: ok ($contents)"
exit $status
