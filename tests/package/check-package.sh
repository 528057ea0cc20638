#!/usr/bin/env bash
# Checks a release package as a VJ receives it: unpacked, it holds exactly the two DLLs, the
# README and the two licences; each DLL passes the export and import check; it is named
# after the version the plugin reports to a host.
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

contents=$(cd "$unpacked" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[[ $contents == "LICENSE-person-models.txt LICENSE.txt README.md VyrLumiveil.dll VyrPersonKey.dll " ]] ||
  fail "the package must hold exactly the two DLLs, README.md, LICENSE.txt and LICENSE-person-models.txt, not: $contents"
cmp -s "$unpacked/README.md" "$repo/docs/VJ-GUIDE.md" || fail "README.md is not docs/VJ-GUIDE.md"
cmp -s "$unpacked/LICENSE.txt" "$repo/LICENSE.txt" || fail "LICENSE.txt differs from the repository's"
cmp -s "$unpacked/LICENSE-person-models.txt" "$repo/network/models/LICENSE-Apache-2.0.txt" ||
  fail "LICENSE-person-models.txt is not the models' licence"
for dll in VyrLumiveil.dll VyrPersonKey.dll; do
  [[ -f $unpacked/$dll ]] && { "$repo/scripts/windows/check-dll.sh" "$unpacked/$dll" || status=1; }
done

((status == 0)) && echo "package: ok ($contents)"
exit $status
