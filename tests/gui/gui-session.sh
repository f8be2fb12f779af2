# shellcheck shell=bash
# Sourced by the scripts that drive the real installer under wine64: a display and a Wine
# prefix of their own, and the clean-up of both.
#
#   gui_session_start <win64 build folder> <prefix> [virtual desktop size] [DPI]
#       Uses $DISPLAY when it is set, else starts a private Xvfb. Makes <prefix> a fresh copy
#       of the build's clean prefix (cmake/wine-user-prefix.sh), at the DPI given (96 if
#       none), and exports WINEPREFIX and the Wine variables of cmake/wine-run.sh.
#   gui_session_end
#       Ends the prefix's wineserver (and with it every program still running in it) and the
#       private Xvfb, if one was started.

gui_session_prefix=

# shellcheck source=cmake/private-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../cmake/private-display.sh"

gui_session_start() {
    local build=$1 prefix=$2 desktop=${3:-} dpi=${4:-}
    local top
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    private_display_start

    # A copy of a prefix that only these sessions copy and nothing runs in, made once per build
    # (about 8 s) and copied in about 2 s: not of the prefix the in-process tests use, which may
    # be running tests while it is copied, and whose registry holds what they left (a key they
    # made, on disk or not yet, depending on when the wineserver last saved it).
    source "$top/cmake/wine-locale.sh"
    "$top/cmake/wine-user-prefix.sh" "$build/$quendo_test_prefix-clean" "$prefix" "$desktop" \
        "$dpi"
    gui_session_prefix=$prefix

    export WINEPREFIX=$prefix
    export WINEDEBUG=-all LC_ALL=$quendo_wine_locale
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

gui_session_end() {
    if [ -n "$gui_session_prefix" ]; then
        WINEPREFIX=$gui_session_prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
        # The server is gone only when its socket is; a new session on the same prefix must not
        # find the old one still answering.
        WINEPREFIX=$gui_session_prefix /usr/lib/wine/wineserver -w 2>/dev/null || true
    fi
    private_display_stop
}
