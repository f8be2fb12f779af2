#!/usr/bin/env bash
# Converts a UTF-8 text of the demo into the Shift-JIS (code page 932) file with CRLF line ends
# that the Japanese Windows programs of the demo expect: to-shift-jis.sh <in> <out>
set -euo pipefail
iconv -f UTF-8 -t CP932 "$1" | sed 's/$/\r/' >"$2.part"
mv "$2.part" "$2"
