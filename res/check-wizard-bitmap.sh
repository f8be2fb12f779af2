#!/usr/bin/env bash
# The committed wizard picture must be what its drawing script draws now: a change to the
# script without a fresh res/wizard.bmp would ship the old picture.
#   check-wizard-bitmap.sh <work folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$1"
python3 "$here/make-wizard-bitmap.py" "$1/wizard.bmp"
cmp "$here/wizard.bmp" "$1/wizard.bmp" ||
    { echo "res/wizard.bmp is stale: run res/make-wizard-bitmap.py" >&2; exit 1; }
