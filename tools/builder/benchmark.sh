#!/usr/bin/env bash
# Compressed size and encoding speed of the installer builder, beside gzip -9 and xz -9 of the
# same archive, on the demo payload and on a 32 MiB corpus of the toolchain's own files.
#   tools/builder/benchmark.sh <host build> <stub> <demo payload folder>
# The corpus: files of 64 KiB to 2 MiB under the mingw-w64 headers, libraries and GCC folders,
# in name order, until 32 MiB (flattened into one folder, numbered, so names cannot clash).
set -euo pipefail
build=$1
stub=$2
demo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/corpus"
total=0
count=0
limit=$((32 * 1024 * 1024))
while IFS= read -r file; do
    size=$(stat -c %s "$file")
    (( total + size > limit )) && continue
    count=$((count + 1))
    cp "$file" "$work/corpus/$(printf %03d "$count")-$(basename "$file")"
    total=$((total + size))
    (( count == 255 || total > limit - 65536 )) && break
done < <(find /usr/share/mingw-w64/include /usr/x86_64-w64-mingw32/lib \
              /usr/lib/gcc/x86_64-w64-mingw32 -type f -size +64k -size -2048k | LC_ALL=C sort)
echo "corpus: $count files, $total bytes"

measure() { # name, folder
    local name=$1 folder=$2
    echo "== $name"
    # CPU time of the whole run on one thread (reading, encoding, the self-check's decoding,
    # writing) and on one thread per processor, with the peak resident set.
    for threads in 1 0; do
        /usr/bin/time -f "  threads $threads: %e s wall, %U s user, %S s system, %M KB peak" \
            "$build/quendo-builder" -q --threads "$threads" --stub "$stub" --folder "$folder" \
            --output "$work/$name.exe"
    done
    "$build/quendo-builder" --stub "$stub" --folder "$folder" --output "$work/$name.exe" 2>/dev/null
    "$build/payload_file_tool" decode "$work/$name.exe" "$work/$name.mca" >/dev/null
    local archive
    archive=$(stat -c %s "$work/$name.mca")
    for tool in "gzip -9" "xz -9"; do
        local start end size
        start=$(date +%s.%N)
        size=$($tool -c "$work/$name.mca" | wc -c)
        end=$(date +%s.%N)
        printf '  %-9s %9d bytes (%.1f%% of the archive), %.1f MB/s\n' "$tool:" "$size" \
            "$(echo "100 * $size / $archive" | bc -l)" \
            "$(echo "$archive / 1000000 / ($end - $start)" | bc -l)"
    done
}
measure demo "$demo"
measure corpus "$work/corpus"
