#!/usr/bin/env bash
# Prints the Wine loader for a program: /usr/lib/wine/wine (32-bit) for an i686 PE image,
# /usr/lib/wine/wine64 for anything else (x86_64 images, and Wine's own programs named without
# a path, such as "reg" or "wineboot").
#   wine-loader.sh <program>
set -euo pipefail
program=${1:-}
if [ -f "$program" ]; then
    # The PE header's offset is at 0x3C; its machine field follows the 4-byte signature.
    pe=$(od -An -t u4 -j 60 -N 4 "$program" 2>/dev/null | tr -d ' ')
    if [ -n "$pe" ]; then
        machine=$(od -An -t x2 -j $((pe + 4)) -N 2 "$program" 2>/dev/null | tr -d ' ')
        if [ "$machine" = 014c ]; then
            echo /usr/lib/wine/wine
            exit 0
        fi
    fi
fi
echo /usr/lib/wine/wine64
