#!/usr/bin/env bash
# Configures and builds the three trees: host, win64 (x86_64, tested under Wine) and win32
# (i686, the installer that ships).
#   scripts/build.sh [--demo|--tests] [build-root]   (default: everything, in ./build)
#     --demo   only what scripts/demo.sh runs: the host's installer builder; both stubs and
#              the demo payload (the demo application, its library and Purgo); in win64 also
#              the wizard driver and the shortcut reader. A tree made for it has no tests.
#     --tests  only what the tests run (each tree's target test_programs): no benchmarks.
# Each tree prints a line with its time.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=all
case ${1:-} in
--demo | --tests)
    mode=${1#--}
    shift
    ;;
esac
root=${1:-$top/build}
jobs=$(nproc)

# configure <tree> <tests ON|OFF> [cmake arguments...]: a new tree is configured; an existing
# one only gains its tests when they are wanted (a tree with tests builds the demo as well).
configure() {
    local name=$1 testing=$2
    shift 2
    local cache=$root/$name/CMakeCache.txt
    if [ ! -f "$root/$name/build.ninja" ]; then
        cmake -S "$top" -B "$root/$name" -G Ninja -DBUILD_TESTING="$testing" "$@" >/dev/null
    elif [ "$testing" = ON ] && grep -q '^BUILD_TESTING:BOOL=OFF' "$cache"; then
        cmake -S "$top" -B "$root/$name" -DBUILD_TESTING=ON >/dev/null
    fi
}

build() { # tree, targets...
    local name=$1
    shift
    local args=() started=$EPOCHREALTIME log
    [ $# -eq 0 ] || args=(--target "$@")
    log=$(mktemp)
    # Ninja's progress lines stay in the log; anything else (a warning) is shown, and all of it
    # when the build fails.
    if ! cmake --build "$root/$name" -j "$jobs" "${args[@]}" >"$log" 2>&1; then
        cat "$log"
        rm -f "$log"
        return 1
    fi
    grep -v -e '^\[' -e '^ninja: no work to do' "$log" || true
    rm -f "$log"
    awk -v name="$name" -v what="${*:-everything}" -v now="${EPOCHREALTIME/,/.}" \
        -v started="${started/,/.}" \
        'BEGIN { printf "   %s (%s): %.1f s\n", name, what, now - started }'
}

testing=ON
[ "$mode" = demo ] && testing=OFF
configure host $testing
configure win64 $testing -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-x86_64.cmake"
configure win32 $testing -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-i686.cmake"
case $mode in
all)
    build host
    build win64
    build win32
    ;;
tests)
    build host test_programs
    build win64 test_programs
    build win32 test_programs
    ;;
demo)
    build host quendo-builder
    build win64 QuendoSetup demo_payload WizardDriver LinkInfo
    build win32 QuendoSetup demo_payload
    ;;
esac
