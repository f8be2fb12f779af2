#!/usr/bin/env bash
# Builds the two demo installers from built trees, with the host's installer builder:
#   <root>/dist/x64/QuendoSetup.exe   x86_64 (runs here under wine64)
#   <root>/dist/x86/QuendoSetup.exe   i686, the installer that ships
# Each is its architecture's stub with that architecture's demo payload.
#   scripts/dist.sh [build-root]   (default: ./build; scripts/build.sh, with or without --demo,
#                                   must have run)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=${1:-$top/build}
builder=$root/host/quendo-builder

for pair in x64:win64 x86:win32; do
    arch=${pair%%:*}
    tree=$root/${pair#*:}
    mkdir -p "$root/dist/$arch"
    echo "== $arch installer"
    # --strict: the demo payload carries both programs that the shortcuts start.
    "$builder" --strict --stub "$tree/QuendoSetup.exe" --folder "$tree/demo-payload" \
        --output "$root/dist/$arch/QuendoSetup.exe"
done
