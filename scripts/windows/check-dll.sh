#!/usr/bin/env bash
# Checks a Windows plugin DLL before it leaves the machine: it exports exactly plugMain and
# SetLogCallback and imports only Windows system DLLs.
# Usage: check-dll.sh DLL
set -euo pipefail

dll=$1
[[ -f $dll ]] || { echo "missing $dll" >&2; exit 1; }

# A host resolves plugMain and SetLogCallback and nothing else; a user machine has only
# system DLLs, so anything from the mingw runtime must have been linked in statically.
dump=$(x86_64-w64-mingw32-objdump -p "$dll")
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
               table && /^\t\[/ { print $NF; next }
               table { exit }' <<<"$dump" | LC_ALL=C sort | tr '\n' ' ')
imports=$(awk '/^\tDLL Name: / { print $3 }' <<<"$dump" | sort -f | tr '\n' ' ')
echo "exports: $exports"
echo "imports: $imports"
status=0
if [[ $exports != "SetLogCallback plugMain " ]]; then
  echo "FAIL: the DLL must export exactly plugMain and SetLogCallback" >&2
  status=1
fi
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll opengl32.dll shell32.dll user32.dll "
for imported in $imports; do
  if [[ $system_dlls != *" ${imported,,} "* ]]; then
    echo "FAIL: the DLL imports $imported, which is not a Windows system DLL" >&2
    status=1
  fi
done
exit $status
