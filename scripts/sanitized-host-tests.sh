#!/usr/bin/env bash
# The host tests (the platform-free code and the builder) built with AddressSanitizer and
# UndefinedBehaviorSanitizer and run with ctest. Every report is fatal (-fno-sanitize-recover=all,
# leaks included), so any report fails its test and the script.
# Usage: scripts/sanitized-host-tests.sh <build-dir>
#
# Built with GCC, not clang: the host tests hold Shift-JIS texts (-fexec-charset=CP932), which
# clang cannot produce. The fuzzers (scripts/fuzz.sh) are the clang builds.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: scripts/sanitized-host-tests.sh <build-dir>}

if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_FLAGS:.*-fsanitize=address' "$build/CMakeCache.txt"; then
    echo "error: $build holds another build; use a folder of its own" >&2
    exit 1
fi
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=gcc CXX=g++ cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build "$build" -j2

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j2
