#!/usr/bin/env bash
# Walks the installer's wizard page by page with WizardDriver and takes a screenshot of each
# state, for docs/screenshots/, at 96, 144 and 192 DPI. Installs for real: the demo installer
# (QuendoDemoSetup.exe, the stub with the demo payload) when the build has made it, else the
# bare stub, whose run ends in the failure state.
#   tests/gui/take-screenshots.sh <win64 build folder> [output folder]
# A shot is <name>.png at 96 DPI and <name>-<dpi>dpi.png at another; QUENDO_SCREENSHOT_DPIS
# chooses the DPIs (default "96 144 192").
# QUENDO_INSTALLER names another installer to run, QUENDO_PREFIX another prefix to run it in
# (scripts/demo.sh installs its distribution installer this way, at 96 DPI only, and then
# reads the prefix, which holds the last DPI's installation).
# QUENDO_WELCOME_ONLY=<name> takes only the welcome page, as <name>.png, and cancels: with
# QUENDO_WINE_LOCALE=C.UTF-8 that is the welcome page under code page 1252 (1-welcome-cp1252).
#
# Runs in a throwaway prefix of its own (cmake/wine-user-prefix.sh) with a virtual desktop, so
# that the window gets a frame and caption without a window manager, and the driver sees the
# same desktop as the installer. The prefix is made anew for each DPI, whose LogPixels it
# holds; the desktop grows with the DPI (640 x 420 at 96).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
out=${2:-$top/docs/screenshots}
mkdir -p "$out"

wine=/usr/lib/wine/wine64

# shellcheck source=tests/gui/gui-session.sh
source "$here/gui-session.sh"
trap gui_session_end EXIT

installer=${QUENDO_INSTALLER:-$build/QuendoDemoSetup.exe}
[ -f "$installer" ] || installer=$build/QuendoSetup.exe

drive() { "$wine" "$build/WizardDriver.exe" "$@"; }
shot() {
    sleep 1
    xwd -root -silent | convert xwd:- -crop "$size+0+0" +repage "$out/$1$suffix.png"
    echo "$out/$1$suffix.png"
}

# One walk through the wizard at the DPI of the session.
walk() {
    "$wine" "$installer" &
    installer_pid=$!
    drive wait-sheet 20000
    if [ -n "${QUENDO_WELCOME_ONLY:-}" ]; then
        shot "$QUENDO_WELCOME_ONLY"
        drive press cancel
        drive wait-gone 10000
        wait "$installer_pid" || true
        return
    fi
    shot 1-welcome
    drive press next
    shot 2-licence
    drive click 1012
    shot 3-licence-agreed
    drive press next
    shot 4-directory
    drive click 1002
    sleep 1.5
    shot 5-folder-browser
    drive cancel-boxes >/dev/null
    sleep 0.5
    drive press next
    drive click 1015
    shot 6-confirmation
    drive press finish
    drive wait-box 120000
    # In Wine's virtual desktop a message box stays black while it lies wholly inside its
    # owner's window: moved to stand out below the sheet, it is drawn.
    drive boxes-below-sheet 100
    shot 9-message-box
    drive close-boxes
    drive wait-enabled 0x3025 10000
    shot 7-finished
    drive scroll 1010 1000
    shot 8-log-end
    drive press finish
    drive wait-gone 10000
    wait "$installer_pid" || true
}

for dpi in ${QUENDO_SCREENSHOT_DPIS:-96 144 192}; do
    size=$((640 * dpi / 96))x$((420 * dpi / 96))
    suffix=
    [ "$dpi" = 96 ] || suffix=-${dpi}dpi
    # A fresh prefix every time: nothing installed by an earlier run.
    gui_session_start "$build" "${QUENDO_PREFIX:-$build/screenshot-prefix}" "$size" "$dpi"
    # Wine links the prefix's Desktop to the Unix home, whose folders the folder browser would
    # show (whatever this machine keeps there): a folder of its own shows the same everywhere.
    for desktop in "$WINEPREFIX"/drive_c/users/*/Desktop; do
        if [ -L "$desktop" ]; then
            rm "$desktop"
            mkdir "$desktop"
        fi
    done
    walk
    gui_session_end
done
