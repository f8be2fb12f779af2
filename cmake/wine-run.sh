#!/usr/bin/env bash
# Runs a Windows program under Wine in the build folder's private prefix: an i686 program under
# Wine's 32-bit loader, anything else under wine64.
#
# The prefix is made on first use: Japanese ANSI code page (LC_ALL), no Mono/Gecko prompts, no
# mirroring of Start-menu entries into the host's desktop menus, and drive R: declared as a
# CD-ROM over a folder of the build, for the tests that need a drive of that type.
#
# QUENDO_WINE_LOCALE chooses another locale (and with it Wine's ANSI code page: C.UTF-8 gives
# 1252), to run the same tests on a system that is not Japanese; each locale has a prefix of its
# own (wineprefix-<locale>), since Wine keeps locale settings in the prefix.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${QUENDO_BUILD_DIR:-$(pwd)}
source "$here/wine-locale.sh"
export WINEPREFIX=${WINEPREFIX:-$build/$quendo_test_prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export LC_ALL=$quendo_wine_locale
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
"$here/wine-prefix.sh" "$WINEPREFIX"

# Wine's first program in a prefix starts a server and background services (winedevice and
# friends) that inherit that program's standard handles. When those are a pipe read by ctest,
# ctest waits until the services exit: about 4 s after every test, or forever with a persistent
# server. So keep one persistent server per prefix, with services started from /dev/null, and
# let every test join it. The lock keeps a second test from starting services of its own.
(
    flock 9
    # The server and the services outlive this script: they must not hold the lock (fd 9).
    if /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
        /usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1 9>&- || true
    fi
) 9>"$WINEPREFIX.server.lock"

# The program's output goes through files, not straight to the caller's pipes: the first window
# in a prefix makes Wine start its desktop process (explorer.exe /desktop), which inherits the
# standard error of the program that showed that window and lives on while any program in the
# prefix has windows. ctest, and a $(...) in a script, wait until every holder of their pipe has
# closed it, so one test would wait on another's windows until its time-out (seen: a test that
# passed in 2 s reported as timed out after 300 s).
loader=$("$here/wine-loader.sh" "${1:-}")
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
status=0
"$loader" "$@" >"$output" 2>"$errors" || status=$?
cat "$output"
cat "$errors" >&2
exit $status
