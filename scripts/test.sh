#!/usr/bin/env bash
# Runs every test: the host tests of the platform-free code, the Windows tests of both
# architectures under Wine (x86_64 under wine64, i686 under the 32-bit loader) in two locales,
# the static checks of the stubs, the check that a second build gives the same stubs, the host
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers for a
# bounded time. Installs what is missing first, and builds only what the tests run.
# Each step prints its time, and the end a table of them all (docs/benchmarks.md).
# Usage: scripts/test.sh [build-root]   (default: ./build)
#   QUENDO_TEST_JOBS   tests run side by side in each architecture's lane (default: nproc)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=$(mkdir -p "${1:-$top/build}" && cd "${1:-$top/build}" && pwd)
jobs=${QUENDO_TEST_JOBS:-$(nproc)}
# shellcheck source=scripts/steps.sh
source "$top/scripts/steps.sh"

step "Packages (only what is missing)" "$top/scripts/install-deps.sh" all

# What the set-up made can be undone behind its back: a package install that triggers the
# locales package drops a locale that was not listed in /etc/locale.gen, and a reboot drops the
# registration that lets an emulator run i386 programs. Both are checked where the tests start.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    echo "error: the ja_JP.UTF-8 locale is missing: Wine could not map Japanese file names." >&2
    echo "       Add 'ja_JP.UTF-8 UTF-8' to /etc/locale.gen and run locale-gen." >&2
    exit 1
fi
"$top/scripts/i386-support.sh"

step "Building what the tests run" "$top/scripts/build.sh" --tests "$root"

# shellcheck source=cmake/private-display.sh
source "$top/cmake/private-display.sh"
lane_pids=()
cleanup() {
    local pid
    for pid in "${lane_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for prefix in "$root"/win64/wineprefix* "$root"/win32/wineprefix*; do
        [ -d "$prefix" ] || continue
        WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
    done
}
trap cleanup EXIT

status=0
step "Host tests" ctest --test-dir "$root/host" --output-on-failure -j "$jobs" || status=1

# On a loaded machine Wine now and then fails to start a program at all: seen as a test that
# fails within a second with no output whatever (not even the test runner's first line) and
# passes when run again. A failed Windows test is therefore run once more; a fault fails both
# times, and the first failure stays in the log above the second run.
windows_ctest=(ctest --output-on-failure -j "$jobs" --repeat until-pass:2)

# One lane per architecture, the two side by side: each has its build folder, its Wine prefixes
# and an X display of its own (Xvfb), so neither's windows can take the other's focus, and the
# focus-dependent suites still run alone within their lane (RUN_SERIAL). In each lane:
#  - every Windows test under the Japanese locale (ANSI code page 932): x86_64 one Wine
#    process per test, i686 one per test suite (cmake/QuendoHelpers.cmake);
#  - then again under a non-Japanese locale (LC_ALL=C.UTF-8, so Wine's ANSI code page is
#    1252, with prefixes of its own): every text that reached the platform through an A
#    function would be read as Western bytes. Left out: the static checks, and the tests
#    whose behaviour cannot depend on the code page (label codepage-free: the platform-free
#    suites, and the end-to-end cases named in tests/gui/CMakeLists.win.cmake).
lane() { # tree, title
    local tree=$1 title=$2 lane_status=0
    unset DISPLAY
    private_display_start || return 1
    trap private_display_stop EXIT
    lane_pass "$tree" "Windows tests, $title, code page 932" || lane_status=1
    QUENDO_WINE_LOCALE=C.UTF-8 lane_pass "$tree" "Windows tests, $title, code page 1252" \
        -LE 'static|codepage-free' || lane_status=1
    return $lane_status
}

lane_pass() { # tree, title, ctest options...: one ctest run, its times kept for the summary
    local tree=$1 title=$2 status=0 started=$EPOCHREALTIME cpu_started
    shift 2
    steps_cpu
    cpu_started=$steps_cpu_now
    echo "== $title"
    "${windows_ctest[@]}" --test-dir "$root/$tree" "$@" || status=1
    steps_cpu
    printf '%s\t%s\t%s\t%s\n' "$title" "$(steps_seconds_since "$started")" $status \
        "$(steps_difference "$steps_cpu_now" "$cpu_started")" >>"$root/$tree/lane-steps"
    return $status
}

lanes_started=$EPOCHREALTIME
steps_cpu
lanes_cpu_started=$steps_cpu_now
echo "== Windows tests: the x86_64 and i686 lanes side by side (lines marked with their lane)"
for pair in win64:x86_64 win32:i686; do
    tree=${pair%%:*}
    rm -f "$root/$tree/lane-steps"
    (lane "$tree" "${pair#*:}" 2>&1 | sed -u "s/^/[${pair#*:}] /"; exit "${PIPESTATUS[0]}") &
    lane_pids+=($!)
done
lanes_status=0
for pid in "${lane_pids[@]}"; do
    wait "$pid" || lanes_status=1
done
[ $lanes_status -eq 0 ] || status=1
lane_pids=()
for tree in win64 win32; do
    while IFS=$'\t' read -r title seconds lane_status cpu; do
        steps_record "  $title" "$seconds" "$lane_status" "$cpu"
    done <"$root/$tree/lane-steps"
done
steps_cpu
steps_record "Windows tests, both lanes" "$(steps_seconds_since "$lanes_started")" $lanes_status \
    "$(steps_difference "$steps_cpu_now" "$lanes_cpu_started")"

step "Reproducible stubs" "$top/scripts/check-reproducible.sh" "$root" || status=1
step "Host tests under ASan and UBSan (build included)" \
    "$top/scripts/sanitized-host-tests.sh" "$root/host-sanitized" || status=1
# Each target for its own time (scripts/fuzz.sh; QUENDO_FUZZ_SECONDS sets one for all).
step "Fuzzing (build included)" "$top/scripts/fuzz.sh" "$root/fuzz" || status=1
steps_summary
exit $status
