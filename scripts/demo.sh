#!/usr/bin/env bash
# The main job: installs the packages the demo needs, builds what it runs (both installer stubs,
# the demo application with its library and Purgo, the installer builder, the wizard driver and
# the shortcut reader), builds the demo installers (build/dist/x64 and build/dist/x86), then
# installs the x86_64 one under Wine in a throwaway prefix, driving the wizard through its
# pages (headless under Xvfb when there is no display), and prints what it installed. Each step
# prints its time; a second run finds everything built and takes seconds.
#   scripts/demo.sh [build-root]   (default: ./build)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=$(mkdir -p "${1:-$top/build}" && cd "${1:-$top/build}" && pwd)
# shellcheck source=scripts/steps.sh
source "$top/scripts/steps.sh"

step "Packages (only what is missing)" "$top/scripts/install-deps.sh" demo
step "Building the demo's programs" "$top/scripts/build.sh" --demo "$root"
step "Building the demo installers" "$top/scripts/dist.sh" "$root"

prefix=$root/demo-prefix
shots=$root/demo-screenshots
marker=$root/demo-started
install_demo() {
    echo "  $root/dist/x64/QuendoSetup.exe in the prefix $prefix"
    touch "$marker"
    # The copy of the clean prefix keeps its files' times, so everything the run makes is newer.
    sleep 1
    QUENDO_INSTALLER=$root/dist/x64/QuendoSetup.exe QUENDO_PREFIX=$prefix QUENDO_SCREENSHOT_DPIS=96 \
        "$top/tests/gui/take-screenshots.sh" "$root/win64" "$shots" | sed -u 's/^/  /'
}
step "Installing the x86_64 demo installer under Wine" install_demo
step "What was installed" "$top/scripts/show-install.sh" "$prefix" "$root/win64" "$marker"

echo
echo "== Installers"
echo "  x86_64: $root/dist/x64/QuendoSetup.exe (the one installed above)"
echo "  i686:   $root/dist/x86/QuendoSetup.exe (the 32-bit installer that ships)"
echo "== Page screenshots of this run: $shots"
echo "   (the set shown in the README: $top/docs/screenshots)"
steps_summary
