#!/usr/bin/env bash
# The fuzzers of every parser that reads bytes someone else wrote (fuzz/), built with clang and
# libFuzzer in a build folder of their own. Each target's corpus grows in <build-dir>/corpus
# from seeds that fuzz/MakeSeeds.cpp writes before every run.
#
#   scripts/fuzz.sh <build-dir> [target...]
#       AddressSanitizer and UndefinedBehaviorSanitizer; each target runs for QUENDO_FUZZ_SECONDS
#       seconds, or when that is not set for its own time in the table below (about 4 minutes
#       for all), one after another. A crash, sanitizer report, leak or time-out
#       fails the script and leaves its input in <build-dir>/findings/<target>.
#   scripts/fuzz.sh --campaign <build-dir> [target...]
#       the same, each target run to its campaign's number of executions (below) instead, or
#       for QUENDO_CAMPAIGN_SECONDS seconds at most when that is set.
#   scripts/fuzz.sh --coverage <build-dir> [target...]
#       builds the targets with clang's source-based coverage in <build-dir>/coverage, replays
#       each target's corpus (as the runs above left it) and reports the line and branch
#       coverage of that target's parser; the lines no input reached are listed in
#       <build-dir>/coverage/uncovered-<target>.txt.
# Each target's run ends in one table row (markdown) with its figures.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

mode=run
case ${1:-} in
--campaign | --coverage)
    mode=${1#--}
    shift
    ;;
esac
build=${1:?usage: scripts/fuzz.sh [--campaign|--coverage] <build-dir> [target...]}
shift
mkdir -p "$build"
build=$(cd "$build" && pwd)

# target | longest input | campaign executions | seconds of a run | the parser's sources, whose
# coverage is reported
# Decoder inputs up to 20000 bytes reach across several 4096-byte chunks; the round trip runs
# the encoder four times per input, so its inputs stay shorter, and its campaign is shorter
# too (it runs about a thirtieth as fast). The seconds of a run (the tests' bounded fuzzing) are
# longer for the slowest targets. Installer files up to 8192 bytes let a separator fall
# across the decoder's first chunk boundary.
table=(
    "payload_decode|20000|10000000|25|payload/PayloadCodec.cpp"
    "payload_roundtrip|9000|2000000|45|payload/PayloadEncoder.cpp payload/PayloadCodec.cpp"
    "archive_index|8192|10000000|25|payload/ArchiveFormat.cpp payload/ArchiveFormatWhole.cpp"
    "installer_layout|8192|10000000|40|payload/CInstallerLayout.cpp payload/CPayloadIntegrityRecord.cpp payload/CPeCertificateTable.cpp payload/CPeHeaders.cpp payload/PeResource.cpp payload/CPayloadDigestSlot.cpp tools/builder/CInstallerVerifier.cpp"
    "version_strings|4096|10000000|25|payload/VersionStrings.cpp"
    "builder_names|1024|10000000|25|tools/builder/EntryName.cpp tools/builder/ShiftJisName.cpp"
    "uninstall_record|4096|10000000|40|params/CParamReader.cpp params/CProfileText.cpp"
    "uninstall_list|4096|10000000|25|record/CUninstallList.cpp"
)

selected=("$@")
if [ ${#selected[@]} -eq 0 ]; then
    for row in "${table[@]}"; do
        selected+=("${row%%|*}")
    done
fi
row_of() { # target: its row of the table
    local row
    for row in "${table[@]}"; do
        [ "${row%%|*}" = "$1" ] && echo "$row" && return 0
    done
    echo "error: no fuzz target $1" >&2
    return 1
}
for target in "${selected[@]}"; do
    row_of "$target" >/dev/null
done

configure() { # folder, instrumentation
    if [ -f "$1/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$1/CMakeCache.txt"; then
        echo "error: $1 was configured with another compiler; use a fresh folder" >&2
        exit 1
    fi
    CC=clang CXX=clang++ cmake -S "$top" -B "$1" -G Ninja -DQUENDO_FUZZ=ON \
        -DQUENDO_FUZZ_INSTRUMENT="$2" -DBUILD_TESTING=OFF >/dev/null
}
programs=()
for target in "${selected[@]}"; do
    programs+=("${target}_fuzzer")
done

configure "$build" sanitize
cmake --build "$build" -j2 --target fuzz_seeds "${programs[@]}"
corpus=$build/corpus
"$build/fuzz_seeds" "$corpus"

# The figures of a libFuzzer log's last status line and final statistics.
figures() { # log
    local executions rate features
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$1" | tail -1)
    features=$(grep -E '^#[0-9]+' "$1" | tail -1 | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    echo "${executions:-?} | ${rate:-?} | ${features:-?}"
}

if [ "$mode" = coverage ]; then
    coverage=$build/coverage
    configure "$coverage" coverage
    cmake --build "$coverage" -j2 --target "${programs[@]}"
    profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata)
    llvmcov=$(command -v llvm-cov-14 || command -v llvm-cov)
    echo "| Target | Source | Lines | Line coverage | Branches | Branch coverage |"
    echo "|---|---|---:|---:|---:|---:|"
    for target in "${selected[@]}"; do
        IFS='|' read -r _ _ _ _ sources <<<"$(row_of "$target")"
        rm -rf "$coverage/profiles/$target"
        mkdir -p "$coverage/profiles/$target"
        # -runs=0: every input of the corpus once, nothing new.
        LLVM_PROFILE_FILE="$coverage/profiles/$target/%p.profraw" \
            "$coverage/${target}_fuzzer" -runs=0 "$corpus/$target" >"$coverage/$target.log" 2>&1
        "$profdata" merge -sparse "$coverage/profiles/$target"/*.profraw \
            -o "$coverage/$target.profdata"
        paths=()
        for source in $sources; do
            paths+=("$top/$source")
        done
        "$llvmcov" report "$coverage/${target}_fuzzer" -instr-profile="$coverage/$target.profdata" \
            "${paths[@]}" | awk -v target="$target" -v top="$top/" '
            # Filename, regions (3), functions (3), lines (3), branches (3)
            NF == 13 && $1 != "Filename" {
                name = $1; sub(top, "", name)
                if (name == "TOTAL" && files < 2) next
                if (name != "TOTAL") files++
                printf "| %s | %s | %d of %d | %s | %d of %d | %s |\n", target, name,
                    $8 - $9, $8, $10, $11 - $12, $11, $13
            }'
        "$llvmcov" show "$coverage/${target}_fuzzer" -instr-profile="$coverage/$target.profdata" \
            "${paths[@]}" -show-line-counts | awk -v top="$top/" '
            /^\/.*:$/ { file = $0; sub(top, "", file); sub(/:$/, "", file); next }
            # "   line|  count|source": a count of 0 is a line that no input reached.
            /^ *[0-9]+\| *0\|/ { split($0, part, "|"); printf "%s:%d:%s\n", file, part[1], part[3] }
            ' >"$coverage/uncovered-$target.txt"
    done
    exit 0
fi

status=0
echo "| Target | Executions | Executions per second | Features | Time (s) |"
echo "|---|---:|---:|---:|---:|"
for target in "${selected[@]}"; do
    IFS='|' read -r _ max_len runs seconds _ <<<"$(row_of "$target")"
    findings=$build/findings/$target
    mkdir -p "$findings"
    log=$build/$target.log
    limit=(-max_total_time="${QUENDO_FUZZ_SECONDS:-$seconds}")
    if [ "$mode" = campaign ]; then
        limit=(-runs="$runs")
        [ -n "${QUENDO_CAMPAIGN_SECONDS:-}" ] && limit+=(-max_total_time="$QUENDO_CAMPAIGN_SECONDS")
    fi
    started=$SECONDS
    if "$build/${target}_fuzzer" "${limit[@]}" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus/$target" >"$log" 2>&1; then
        echo "| $target | $(figures "$log") | $((SECONDS - started)) |"
    else
        status=1
        echo "| $target | $(figures "$log") | $((SECONDS - started)) | FAILED"
        echo "error: ${target}_fuzzer found a fault (inputs in $findings):" >&2
        tail -40 "$log" >&2
    fi
done
exit $status
