#!/usr/bin/env bash
# Makes a fresh throwaway prefix for running the installer as a user would (screenshots, the
# demo, the end-to-end tests, interactive runs): a copy of a prefix made for copying (the
# build's wineprefix-clean; made here when missing), so nothing installed by an earlier run
# remains, with the MS Gothic faces replaced by their nearest IPA fonts. Without that Wine
# falls back to the fixed-pitch IPAGothic for "ＭＳ Ｐゴシック", whose wider glyphs cut the
# welcome text short: a difference of this machine, not of Windows.
#   cmake/wine-user-prefix.sh <base prefix> <new prefix> [virtual desktop size, e.g. 640x420]
#                             [DPI, e.g. 192]
# A virtual desktop gives the windows a frame and caption when no window manager runs. A DPI
# other than 96 becomes the prefix's LogPixels, which Wine gives every program (stretching
# nothing, as Windows does for a per-monitor aware one).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
base=$1
prefix=$2
desktop=${3:-}
dpi=${4:-}

"$here/wine-prefix.sh" "$base"
WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
cp -a "$base" "$prefix"
rm -f "$prefix/.quendo-ready"
# The CD-ROM drive R: is a link to a folder of the prefix it was made in; point the copy's at
# its own folder, so that what lands there can be seen.
ln -sfn "$prefix/cdrom" "$prefix/dosdevices/r:"
# A base that tests have run in may hold what the engine's runs left in the installer's
# standard places; the copy starts as a prefix where the installer has never run.
for menu in "$prefix"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu \
    "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu"; do
    rm -rf "$menu/Programs/Quendo" "$menu/Programs/StartUp/Quendo.lnk"
done
rm -rf "$prefix/drive_c/Program Files/Quendo"

export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
reg() { /usr/lib/wine/wine64 reg add "$@" /f >/dev/null 2>&1; }
if [ -n "$desktop" ]; then
    reg 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default
    reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d "$desktop"
fi
if [ -n "$dpi" ]; then
    for key in 'HKCU\Control Panel\Desktop' \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        reg "$key" /v LogPixels /t REG_DWORD /d "$dpi"
    done
fi
for face in "ＭＳ Ｐゴシック" "MS PGothic" "MS UI Gothic"; do
    reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d IPAPGothic
done
for face in "ＭＳ ゴシック" "MS Gothic"; do
    reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d IPAGothic
done
/usr/lib/wine/wineserver -w
