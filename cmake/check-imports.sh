#!/usr/bin/env bash
# The load-time imports of a program that runs elevated (the installer stub, Purgo):
#   check-imports.sh <objdump> <exe>
# The loader looks for an imported DLL in the program's own folder before the system folder,
# unless the DLL is a known DLL (one named under HKLM\SYSTEM\CurrentControlSet\Control\Session
# Manager\KnownDLLs, mapped from the system folder whatever the search order) or is redirected
# by the manifest; and the program cannot restrict that search before its imports are loaded.
# The installer runs from a downloads folder and Purgo's copy from a temporary one, where a
# file named like the DLL would run with administrator rights. So every imported DLL must be:
# - a known DLL that Windows 7 and Windows 10 both list (not version.dll, not bcrypt.dll:
#   those are loaded at run time from the system folder, fileops/CSystemLibrary);
# - ntdll.dll, mapped into every process before the program's imports;
# - comctl32.dll only when the image's manifest depends on the Common Controls 6 assembly,
#   which the loader takes from the side-by-side store (without it, comctl32 is looked up
#   like any other DLL).
# And no import may be one of advapi32's SystemFunctionNNN exports: SystemFunction036
# (RtlGenRandom) is forwarded to cryptbase.dll, not a known DLL, and the loader looks up a
# forwarder's DLL with the same search as an import's.
set -euo pipefail
objdump=$1
exe=$2
fail() { echo "error: $exe: $*" >&2; exit 1; }

known='^(advapi32|comdlg32|gdi32|kernel32|msvcrt|ntdll|ole32|oleaut32|shell32|shlwapi|user32)\.dll$'
headers=$("$objdump" -p "$exe")
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z')
[ -n "$dlls" ] || fail "no import table found"
for dll in $dlls; do
    if [ "$dll" = comctl32.dll ]; then
        # The manifest is embedded as its own text (RT_MANIFEST).
        grep -aq 'name="Microsoft.Windows.Common-Controls"' "$exe" ||
            fail "imports comctl32.dll without the Common Controls dependency in its manifest"
        continue
    fi
    grep -Eq "$known" <<<"$dll" || fail "imports $dll, which is not a known DLL"
done
# Member lines of the import tables: "<vma> <hint> <name>".
members=$(awk '/DLL Name:/ { dll = $3 } /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+/ { print dll ":" $3 }' \
    <<<"$headers")
[ -n "$members" ] || fail "no imported function found"
if forwarded=$(grep -Ei ':SystemFunction[0-9]+$' <<<"$members"); then
    fail "imports $(head -n1 <<<"$forwarded"), which advapi32 forwards to a DLL that is not known"
fi
echo "$exe: imports $(tr '\n' ' ' <<<"$dlls")- known DLLs only"
