#!/usr/bin/env bash
# Runs a Windows program under wine64 in the build folder's private prefix.
#
# The prefix is made on first use: Japanese ANSI code page (LC_ALL), no Mono/Gecko prompts, no
# mirroring of Start-menu entries into the host's desktop menus, and drive R: declared as a
# CD-ROM over a folder of the build, for the tests that need a drive of that type.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${QUENDO_BUILD_DIR:-$(pwd)}
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
"$here/wine-prefix.sh" "$WINEPREFIX"
exec /usr/lib/wine/wine64 "$@"
