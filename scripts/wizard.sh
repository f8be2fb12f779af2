#!/usr/bin/env bash
# Opens the demo installer's wizard on your own display, for interactive use, in a throwaway
# Wine prefix; when the wizard has closed, prints what it installed.
#   scripts/wizard.sh [installer]   (default: build/dist/x64/QuendoSetup.exe, built when missing)
# The installed files stay in build/wizard-prefix/drive_c until the next run.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=$top/build
if [ -z "${DISPLAY:-}" ]; then
    echo "wizard.sh needs a display (DISPLAY is not set); scripts/demo.sh runs headless." >&2
    exit 1
fi

installer=${1:-}
if [ -z "$installer" ]; then
    installer=$root/dist/x64/QuendoSetup.exe
    if [ ! -f "$installer" ]; then
        "$top/scripts/install-deps.sh" demo
        "$top/scripts/build.sh" --demo "$root"
        "$top/scripts/dist.sh" "$root"
    fi
fi
installer=$(cd "$(dirname "$installer")" && pwd)/$(basename "$installer")

prefix=$root/wizard-prefix
"$top/cmake/wine-user-prefix.sh" "$root/win64/wineprefix-clean" "$prefix"
marker=$root/wizard-started
touch "$marker"
sleep 1

export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
echo "== Running $installer (prefix $prefix)"
/usr/lib/wine/wine64 "$installer" || true
/usr/lib/wine/wineserver -w
"$top/scripts/show-install.sh" "$prefix" "$root/win64" "$marker" || true
/usr/lib/wine/wineserver -k 2>/dev/null || true
