#!/usr/bin/env bash
# Static checks of a built installer stub:
#   check-pe.sh <objdump> <exe> <pe-format> <max-bytes>   (pe-format: pei-i386 or pei-x86-64)
# - the expected architecture;
# - at most max-bytes long: the stub is part of every download (limits in cmake/Windows.cmake);
# - file alignment 4096, so the end of the image is where the builder appends the payload;
# - the image ends exactly at the end of the file (nothing behind the last section);
# - only known system DLLs are imported (check-imports.sh): no run-time DLL of the toolchain
#   travels beside the installer, and none can be planted beside it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
objdump=$1
exe=$2
format=$3
max_size=$4
fail() { echo "error: $exe: $*" >&2; exit 1; }

headers=$("$objdump" -p "$exe")
"$objdump" -f "$exe" | grep -q "file format $format" || fail "not $format"
grep -Eq '^FileAlignment[[:space:]]+0*1000$' <<<"$headers" || fail "file alignment is not 4096"

size=$(stat -c %s "$exe")
(( size <= max_size )) || fail "$size bytes, more than the limit of $max_size"
(( size % 4096 == 0 )) || fail "size $size is not a multiple of 4096"
# End of the last section in the file: the largest file offset + raw size of any section.
end=0
while read -r _ _ len _ _ off _; do
    len=$(( (0x$len + 4095) / 4096 * 4096 ))
    (( 0x$off + len > end )) && end=$(( 0x$off + len ))
done < <("$objdump" -h "$exe" | grep -E '^ *[0-9]+ ' | grep -v ' 00000000  2\*\*')
[ "$end" -eq "$size" ] || fail "image ends at $end but the file is $size bytes"

"$here/check-imports.sh" "$objdump" "$exe"
echo "$exe: $format, aligned, $size bytes (limit $max_size)"
