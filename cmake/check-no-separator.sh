#!/usr/bin/env bash
# Fails when a built file holds the payload separator as 16 contiguous bytes. The text is put
# together here from two halves so that this script does not hold it either.
set -euo pipefail
half='===='
sought="${half}Separate${half}"
for file in "$@"; do
    if LC_ALL=C grep -qaF -- "$sought" "$file"; then
        echo "error: $file holds the payload separator; build it at run time instead" >&2
        exit 1
    fi
done
