#!/usr/bin/env bash
# Makes the Wine prefix given as $1 once, under a lock, so parallel test processes wait for it.
set -euo pipefail
prefix=$1
[ -f "$prefix/.quendo-ready" ] && exit 0
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.quendo-ready" ] && exit 0
source "$(dirname "${BASH_SOURCE[0]}")/wine-locale.sh"
export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=$quendo_wine_locale
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
# R: is a CD-ROM drive over a folder of the prefix.
mkdir -p "$prefix/cdrom"
ln -sfn "$prefix/cdrom" "$prefix/dosdevices/r:"
/usr/lib/wine/wine64 reg add 'HKLM\Software\Wine\Drives' /v 'r:' /t REG_SZ /d cdrom /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
touch "$prefix/.quendo-ready"
