#!/usr/bin/env bash
# Runs a Windows test program under Wine at another DPI than 96: in a prefix of its own beside
# the build's test prefix, made once per DPI (and locale), whose LogPixels is set. Wine reads
# the DPI from the prefix when its server starts and gives every program that DPI, stretching
# nothing, as Windows does for a per-monitor aware program.
#   tests/win/run-at-dpi.sh <build folder> <dpi> <program> [arguments...]
# The program finds the DPI it should have in QUENDO_EXPECTED_DPI.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "$1" && pwd)
dpi=$2
shift 2
# shellcheck source=cmake/wine-locale.sh
source "$top/cmake/wine-locale.sh"
prefix=$build/$quendo_test_prefix-dpi$dpi

"$top/cmake/wine-prefix.sh" "$prefix"
if [ ! -f "$prefix/.quendo-dpi-$dpi" ]; then
    exec 9>"$prefix.dpi.lock"
    flock 9
    if [ ! -f "$prefix/.quendo-dpi-$dpi" ]; then
        export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=$quendo_wine_locale
        for key in 'HKCU\Control Panel\Desktop' \
            'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
            /usr/lib/wine/wine64 reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f \
                >/dev/null 2>&1
        done
        # The server holds the DPI it started with: a new one reads the new value.
        /usr/lib/wine/wineserver -k 2>/dev/null || true
        /usr/lib/wine/wineserver -w
        touch "$prefix/.quendo-dpi-$dpi"
    fi
    exec 9>&-
fi
WINEPREFIX=$prefix QUENDO_EXPECTED_DPI=$dpi exec "$top/cmake/wine-run.sh" "$@"
