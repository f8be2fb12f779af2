#!/usr/bin/env bash
# Builds the installer stubs of both architectures a second time, in another folder, and
# compares them byte for byte with those of the main build: the same commit must give the same
# installers wherever it is built.
#   scripts/check-reproducible.sh [build-root]   (default: ./build; its win32 and win64 stubs
#                                                 must be built)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=${1:-$top/build}
second=$root/reproducible
status=0
for arch in win32:i686 win64:x86_64; do
    name=${arch%%:*}
    toolchain=$top/cmake/toolchain-mingw-${arch#*:}.cmake
    if [ ! -f "$second/$name/build.ninja" ]; then
        # Configured as the main build is (scripts/build.sh), so only the folder differs.
        cmake -S "$top" -B "$second/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            >/dev/null
    fi
    cmake --build "$second/$name" --target QuendoSetup >/dev/null
    first_stub=$root/$name/QuendoSetup.exe
    second_stub=$second/$name/QuendoSetup.exe
    if cmp "$first_stub" "$second_stub"; then
        echo "$name: QuendoSetup.exe identical in both builds ($(stat -c %s "$first_stub") bytes, sha256 $(sha256sum "$first_stub" | cut -c1-16)...)"
    else
        echo "error: $name: $first_stub and $second_stub differ" >&2
        status=1
    fi
done
exit $status
