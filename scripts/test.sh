#!/usr/bin/env bash
# Runs every test: the host tests of the platform-free code, the Windows tests of both
# architectures under Wine (x86_64 under wine64, i686 under the 32-bit loader) with a virtual
# display when there is none, the fuzzers for a bounded time, the static checks of the stubs and
# the check that a second build gives the same stubs. Installs what is missing first.
# Usage: scripts/test.sh [build-root]   (default: ./build)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=${1:-$top/build}
export QUENDO_FUZZ_SECONDS=${QUENDO_FUZZ_SECONDS:-60}

"$top/scripts/install-deps.sh"

# What the set-up made can be undone behind its back: a package install that triggers the
# locales package drops a locale that was not listed in /etc/locale.gen, and a reboot drops the
# registration that lets an emulator run i386 programs. Both are checked where the tests start.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    echo "error: the ja_JP.UTF-8 locale is missing: Wine could not map Japanese file names." >&2
    echo "       Add 'ja_JP.UTF-8 UTF-8' to /etc/locale.gen and run locale-gen." >&2
    exit 1
fi
"$top/scripts/i386-support.sh"

"$top/scripts/build.sh" "$root"

# Wine needs an X display for windows; start a private Xvfb when there is none.
# shellcheck source=cmake/private-display.sh
source "$top/cmake/private-display.sh"
cleanup() {
    private_display_stop
    for prefix in "$root"/win64/wineprefix* "$root"/win32/wineprefix*; do
        [ -d "$prefix" ] || continue
        WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
    done
}
trap cleanup EXIT
private_display_start 91

status=0
echo "== host tests"
ctest --test-dir "$root/host" --output-on-failure -j "$(nproc)" || status=1
# On a loaded machine Wine now and then fails to start a program at all: seen as a test that
# fails within a second with no output whatever (not even the test runner's first line) and
# passes when run again. A failed Windows test is therefore run once more; a fault fails both
# times, and the first failure stays in the log above the second run.
windows_ctest=(ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2)
echo "== Windows tests, x86_64, under wine64"
"${windows_ctest[@]}" --test-dir "$root/win64" || status=1
echo "== Windows tests, i686, under Wine's 32-bit loader"
"${windows_ctest[@]}" --test-dir "$root/win32" || status=1
# The same programs on a system that is not Japanese: under LC_ALL=C.UTF-8 Wine's ANSI code page
# is 1252, so every text that reached the platform through an A function would be read as
# Western bytes. Each locale has a prefix of its own (cmake/wine-locale.sh).
echo "== Windows tests, x86_64, under a non-Japanese locale (ANSI code page 1252)"
QUENDO_WINE_LOCALE=C.UTF-8 "${windows_ctest[@]}" --test-dir "$root/win64" -LE static || status=1
echo "== Windows tests, i686, under a non-Japanese locale (ANSI code page 1252)"
QUENDO_WINE_LOCALE=C.UTF-8 "${windows_ctest[@]}" --test-dir "$root/win32" -LE static || status=1
echo "== reproducible stubs"
"$top/scripts/check-reproducible.sh" "$root" || status=1
if [ -x "$top/scripts/fuzz.sh" ]; then
    echo "== fuzzing (${QUENDO_FUZZ_SECONDS} s per target)"
    "$top/scripts/fuzz.sh" "$root/fuzz" || status=1
fi
exit $status
