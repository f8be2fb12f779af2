#!/usr/bin/env bash
# Splits a 256 MiB archive of real files (the cross toolchain's own) with CFileOperator::Divide
# under wine64, and in the same run copies the same files on the same disk with CopyFileA.
# Usage: bench/divide-benchmark.sh [win64 build folder] [runs]   (default: build/win64, 3 runs)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build/win64}" && pwd)
runs=${2:-3}
data=$build/bench-divide

cmake --build "$build" --target DivideBenchmark >/dev/null

# The files: up to 200 small and middling ones (16 KiB to 1 MiB), then larger ones, all in path
# order from the toolchain's folders, until 256 MiB are reached; the last one is cut to make the
# total exactly 256 MiB. The archive holds them under the names of their copies in files/.
rm -rf "$data"
mkdir -p "$data/files"
python3 - "$data" <<'PY'
import os, struct, sys
data = sys.argv[1]
total_wanted = 256 << 20
roots = ["/usr/x86_64-w64-mingw32", "/usr/lib/gcc"]
paths = []
for root in roots:
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                paths.append(path)
paths.sort()
small = [p for p in paths if 16 << 10 <= os.path.getsize(p) < 1 << 20][:200]
large = [p for p in paths if os.path.getsize(p) >= 1 << 20]
chosen, total = [], 0
for path in small + large:
    if total >= total_wanted or len(chosen) == 255:
        break
    size = min(os.path.getsize(path), total_wanted - total)
    chosen.append((path, size))
    total += size
if total < total_wanted:
    sys.exit("not enough toolchain files for 256 MiB")
entries = []
for number, (path, size) in enumerate(chosen):
    name = "%03d_%s" % (number, os.path.basename(path))
    with open(path, "rb") as source:
        content = source.read(size)
    with open(os.path.join(data, "files", name), "wb") as copy:
        copy.write(content)
    entries.append((name.encode(), content))
with open(os.path.join(data, "archive.mca"), "wb") as archive:
    archive.write(b"MCA" + bytes([len(entries)]))
    for name, _ in entries:
        archive.write(struct.pack("<H", len(name)) + name)
    for _, content in entries:
        archive.write(struct.pack("<I", len(content)) + content)
print("%d files, %d bytes" % (len(entries), total))
PY

windows() { echo "Z:${1//\//\\}"; }
QUENDO_BUILD_DIR=$build "$top/cmake/wine-run.sh" "$build/DivideBenchmark.exe" \
    "$(windows "$data/archive.mca")" "$(windows "$data/files")" "$(windows "$data/work")" "$runs"
rm -rf "$data"
