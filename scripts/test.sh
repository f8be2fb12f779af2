#!/usr/bin/env bash
# Runs every test: the host tests of the platform-free code, the Windows tests under wine64
# (with a virtual display when there is none), the fuzzers for a bounded time, and the static
# checks of the 32-bit build. Installs what is missing first.
# Usage: scripts/test.sh [build-root]   (default: ./build)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=${1:-$top/build}
export QUENDO_FUZZ_SECONDS=${QUENDO_FUZZ_SECONDS:-60}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$root"

# Wine needs an X display for windows; start a private Xvfb when there is none.
# shellcheck source=cmake/private-display.sh
source "$top/cmake/private-display.sh"
cleanup() {
    private_display_stop
    WINEPREFIX="$root/win64/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
private_display_start 91

status=0
echo "== host tests"
ctest --test-dir "$root/host" --output-on-failure -j "$(nproc)" || status=1
echo "== Windows tests under wine64"
ctest --test-dir "$root/win64" --output-on-failure -j "$(nproc)" || status=1
echo "== 32-bit build checks"
ctest --test-dir "$root/win32" --output-on-failure -L static || status=1
if [ -x "$top/scripts/fuzz.sh" ]; then
    echo "== fuzzing (${QUENDO_FUZZ_SECONDS} s per target)"
    "$top/scripts/fuzz.sh" "$root/fuzz" || status=1
fi
exit $status
