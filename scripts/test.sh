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
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    WINEPREFIX="$root/win64/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 91 120); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
            xvfb_pid=$!
            export DISPLAY=":$n"
            break
        fi
    done
    sleep 1
fi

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
