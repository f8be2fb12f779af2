#!/usr/bin/env bash
# The main job: installs what is missing, builds everything, builds the demo installers
# (build/dist/x64 and build/dist/x86), then installs the x86_64 one under Wine in a throwaway
# prefix, driving the wizard through its pages (headless under Xvfb when there is no display),
# and prints what it installed.
#   scripts/demo.sh [build-root]   (default: ./build)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=$(mkdir -p "${1:-$top/build}" && cd "${1:-$top/build}" && pwd)

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$root"
"$top/scripts/dist.sh" "$root"

prefix=$root/demo-prefix
shots=$root/demo-screenshots
marker=$root/demo-started
touch "$marker"
# The copy of the test prefix keeps its files' times, so everything the run makes is newer.
sleep 1
echo
echo "== Installing $root/dist/x64/QuendoSetup.exe under Wine (prefix $prefix)"
QUENDO_INSTALLER=$root/dist/x64/QuendoSetup.exe QUENDO_PREFIX=$prefix QUENDO_SCREENSHOT_DPIS=96 \
    "$top/tests/gui/take-screenshots.sh" "$root/win64" "$shots" | sed 's/^/  /'

"$top/scripts/show-install.sh" "$prefix" "$root/win64" "$marker"

echo
echo "== Installers"
echo "  x86_64: $root/dist/x64/QuendoSetup.exe (the one installed above)"
echo "  i686:   $root/dist/x86/QuendoSetup.exe (the 32-bit installer that ships)"
echo "== Page screenshots of this run: $shots"
echo "   (the set shown in the README: $top/docs/screenshots)"
