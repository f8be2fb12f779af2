#!/usr/bin/env bash
# Prints what an installer run made in a Wine prefix: the installed tree, the shortcuts with
# their targets and the uninstall record.
#   scripts/show-install.sh <prefix> <win64 build folder> <marker file>
# Only files newer than the marker count, so the prefix's own content stays out of the list.
set -euo pipefail
prefix=$1
build=$2
marker=$3
export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

# A Unix path of the prefix's drive C: as Windows writes it.
windows_path() { local p=${1#"$prefix/drive_c"}; p=${p//\//\\}; echo "C:$p"; }

mapfile -t records < <(find "$prefix/drive_c" -name UinstInf.ini -newer "$marker" | sort)
if [ ${#records[@]} -eq 0 ]; then
    echo "Nothing was installed (no UinstInf.ini was written)."
    exit 1
fi
for record in "${records[@]}"; do
    destination=$(dirname "$record")
    echo
    echo "== Installed tree: $(windows_path "$destination")"
    (cd "$destination" && find . -mindepth 1 -printf '%P\t%s\n' | sort |
        while IFS=$'\t' read -r name size; do
            if [ -d "$name" ]; then printf '  %s\\\n' "${name//\//\\}"
            else printf '  %-28s %10s bytes\n' "${name//\//\\}" "$size"; fi
        done)
done

echo
echo "== Shortcuts"
mapfile -t links < <(find "$prefix/drive_c" -name '*.lnk' -newer "$marker" | sort)
if [ ${#links[@]} -eq 0 ]; then
    echo "  (none)"
else
    for link in "${links[@]}"; do
        /usr/lib/wine/wine64 "$build/LinkInfo.exe" "$(windows_path "$link")" | sed 's/^/  /'
    done
fi

for record in "${records[@]}"; do
    echo
    echo "== $(windows_path "$record") (Shift-JIS, shown as UTF-8)"
    iconv -f CP932 -t UTF-8 "$record" | tr -d '\r' | sed 's/^/  /'
done
