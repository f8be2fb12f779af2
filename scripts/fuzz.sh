#!/usr/bin/env bash
# Builds the payload codec's fuzzers with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) in a build folder of their own and runs each for QUENDO_FUZZ_SECONDS seconds
# (default 60). The corpora grow inside the build folder from seeds made by the encoder; a
# crash, sanitizer report, leak or time-out fails the script and leaves its input in
# <build-dir>/findings.
# Usage: scripts/fuzz.sh <build-dir>
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: scripts/fuzz.sh <build-dir>}
seconds=${QUENDO_FUZZ_SECONDS:-60}

if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER_ID:.*Clang\|^CMAKE_CXX_COMPILER:.*clang' \
    "$build/CMakeCache.txt"; then
    echo "error: $build was configured with another compiler; use a fresh folder" >&2
    exit 1
fi
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DQUENDO_FUZZ=ON -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$build" -j2 --target payload_decode_fuzzer payload_roundtrip_fuzzer \
    payload_fuzz_seeds

corpus=$build/corpus
"$build/payload_fuzz_seeds" "$corpus"
status=0
for fuzzer in decode roundtrip; do
    findings=$build/findings/$fuzzer
    mkdir -p "$findings"
    log=$build/$fuzzer.log
    echo "-- payload_${fuzzer}_fuzzer for ${seconds} s"
    # Decoder inputs up to 20000 bytes reach across several 4096-byte chunks; the round trip
    # runs the encoder four times per input, so its inputs stay shorter to keep the pace up.
    max_len=20000
    [ "$fuzzer" = roundtrip ] && max_len=9000
    if "$build/payload_${fuzzer}_fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus/$fuzzer" >"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^Done' "$log" || true
    else
        status=1
        echo "error: payload_${fuzzer}_fuzzer found a fault (inputs in $findings):" >&2
        tail -40 "$log" >&2
    fi
done
exit $status
