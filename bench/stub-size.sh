#!/usr/bin/env bash
# What takes the space in an installer stub: its file size, its sections, and for the largest
# sections the biggest contributors (library members and our objects), summed from the link map
# that the build writes beside the stub (QuendoSetup.map).
#   bench/stub-size.sh <build-dir> [count]   (build/win32 or build/win64, QuendoSetup built;
#                                             count: contributors per section, default 12)
set -euo pipefail
build=$1
count=${2:-12}
exe=$build/QuendoSetup.exe
map=$build/QuendoSetup.map
objdump=$(sed -n 's/^CMAKE_OBJDUMP:FILEPATH=//p' "$build/CMakeCache.txt")
[ -f "$exe" ] && [ -f "$map" ] || { echo "error: build QuendoSetup in $build first" >&2; exit 1; }

echo "$exe: $(stat -c %s "$exe") bytes"
echo
echo "| Section | Bytes | In the file (4096-byte pages) |"
echo "|---|---:|---:|"
"$objdump" -h "$exe" | awk '
    function hex(text,   i, v) {      # mawk has no strtonum
        sub(/^0x/, "", text); v = 0
        for (i = 1; i <= length(text); ++i) v = v * 16 + index("0123456789abcdef", substr(tolower(text), i, 1)) - 1
        return v
    }
    /^ *[0-9]+ / {
    size = hex($3); pages = ($6 == "00000000") ? 0 : int((size + 4095) / 4096)
    printf "| %s | %d | %d |\n", $2, size, pages }'

# Input sections of the map: " .text$name 0xADDR 0xSIZE path", where a long name stands alone on
# its line and the address, size and path follow on the next.
awk -v count="$count" '
    function hex(text,   i, v) {      # mawk has no strtonum
        sub(/^0x/, "", text); v = 0
        for (i = 1; i <= length(text); ++i) v = v * 16 + index("0123456789abcdef", substr(tolower(text), i, 1)) - 1
        return v
    }
    /^Linker script and memory map/ { started = 1; next }
    !started { next }
    /^\.[^ ]+/ { section = $1; pending = ""; next }
    /^ [^ ]/ && NF == 1 { pending = $1; next }
    /^ +0x[0-9a-f]+ +0x[0-9a-f]+ +[^ ]/ && pending != "" && NF == 3 { add(section, $2, $3); pending = ""; next }
    /^ [^ ]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +[^ ]/ { add(section, $3, $4); pending = ""; next }
    { pending = "" }
    function add(section, size, path,   who) {
        who = path
        sub(/.*\//, "", who)                 # libstdc++.a(cp-demangle.o), CInstallEngine.cpp.obj)
        sub(/\)$/, "", who); sub(/\($/, "", who)
        if (who ~ /\(/ && who !~ /\)$/) who = who ")"
        total[section] += hex(size)
        part[section SUBSEP who] += hex(size)
        library = who; sub(/\(.*/, "", library)
        whole[section SUBSEP library] += hex(size)
    }
    END {
        n = split(".text .rdata .eh_frame .pdata .xdata", shown, " ")
        for (i = 1; i <= n; ++i) {
            s = shown[i]
            if (!(s in total)) continue
            printf "\n%s: %d bytes from the inputs\n", s, total[s]
            line = "  by library:"
            for (key in whole) {
                split(key, k, SUBSEP)
                if (k[1] == s && whole[key] >= 1024) line = line sprintf(" %s %d,", k[2], whole[key])
            }
            print line
            print "  the largest members and objects:"
            m = 0
            for (key in part) {
                split(key, k, SUBSEP)
                if (k[1] == s && part[key] > 0) rows[++m] = sprintf("%9d  %s", part[key], k[2])
            }
            # Largest first.
            for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b)
                if (rows[b] + 0 > rows[a] + 0) { t = rows[a]; rows[a] = rows[b]; rows[b] = t }
            for (a = 1; a <= m && a <= count; ++a) print rows[a]
            delete rows
        }
    }' "$map"
