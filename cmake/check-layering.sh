#!/usr/bin/env bash
# The folders are layers: each may include only the folders below it (and itself).
#   check-layering.sh <source dir>
# Reads every #include "folder/..." of the product's folders and fails, naming each line, on one
# that the table below does not allow. Tests, benchmarks, fuzzers and the demo application may
# include anything and are not read.
set -euo pipefail
top=$1

# folder: what it may include besides itself ("name/file.h" allows that one header only).
declare -A allowed=(
    [text]=""
    [winlib]="text"
    [payload]="text"
    [fileops]="text winlib payload"
    [params]="text winlib fileops app/CModulePath.h"
    [record]="text winlib payload fileops"
    [engine]="text winlib payload fileops params record"
    # Purgo carries the application's version resource.
    [uninstaller]="text winlib fileops params record demo/VersionInfo.rc"
    [pages]="text winlib payload fileops params record engine app res"
    [app]="text winlib fileops pages res"
    # The digest slot that the builder fills is laid out by the payload format.
    [res]="payload"
    [tools/builder]="text payload"
    # The demo's shortcut reader: a Windows tool over the class library's COM and handle owners.
    [tools/linkinfo]="text winlib"
)

failures=0
for folder in "${!allowed[@]}"; do
    [ -d "$top/$folder" ] || continue
    # Only the folder's own sources: tools/builder/tests is a test folder.
    while IFS= read -r -d '' file; do
        while IFS=: read -r line text; do
            target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
            # A name without a folder is a header of the same folder.
            [[ $target == */* ]] || continue
            included=${target%%/*}
            [ "$included" = "${folder%%/*}" ] && continue
            ok=no
            for entry in ${allowed[$folder]}; do
                if [ "$entry" = "$included" ] || [ "$entry" = "$target" ]; then
                    ok=yes
                    break
                fi
            done
            if [ $ok = no ]; then
                echo "error: ${file#"$top"/}:$line includes \"$target\": $folder may include" \
                     "only ${allowed[$folder]:-nothing of ours}" >&2
                failures=$((failures + 1))
            fi
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    done < <(find "$top/$folder" -path "$top/$folder/tests" -prune -o \
                  -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' -o -name '*.rc' \) \
                  -print0)
done
if [ $failures -gt 0 ]; then
    echo "$failures include(s) run up a layer" >&2
    exit 1
fi
echo "layering: every include of ours goes down a layer"
