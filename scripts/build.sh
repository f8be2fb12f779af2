#!/usr/bin/env bash
# Builds the three configurations: host, win64 (x86_64, tested under Wine) and win32 (i686,
# the installer that ships). Usage: scripts/build.sh [build-root]   (default: ./build)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=${1:-$top/build}
jobs=$(nproc)

configure() { # name, extra cmake arguments...
    local name=$1
    shift
    if [ ! -f "$root/$name/build.ninja" ]; then
        cmake -S "$top" -B "$root/$name" -G Ninja "$@" >/dev/null
    fi
}

configure host
configure win64 -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-x86_64.cmake"
configure win32 -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-i686.cmake" -DBUILD_TESTING=ON
for name in host win64 win32; do
    echo "== building $name"
    cmake --build "$root/$name" -j "$jobs"
done
