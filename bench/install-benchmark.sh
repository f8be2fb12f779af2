#!/usr/bin/env bash
# End to end: installs a payload of real files with the real installer under wine64, driving the
# wizard as a user would, and in the same run copies the same files with xcopy under the same
# Wine. Two payload sizes (16 and 64 MiB by default) show whether the installer's peak memory
# grows with the payload.
#   bench/install-benchmark.sh [build root] [runs] [sizes in MiB...]   (default: build, 3, 16 64)
#
# The install time runs from pressing "インストール" to the closing message box: the decoding
# into the temporary file, the split, the shortcuts and the record. It is read by the driver's
# own clock, in one driver process that presses and then waits for the box, so that the start of
# the driver (a Wine process: a second or more on a loaded machine) stays outside; wall_s is the
# same span as seen from this script, the driver's start included. The copy time is one xcopy
# of the same files into a fresh folder of the same drive, including the start of xcopy (about
# a tenth of a second with the server running). Peak memory is the installer process's VmHWM
# (peak resident set) read just before its closing box is answered. The engine time is the same
# installation by the install engine alone (InstallEngineBenchmark.exe: no pages, the notes go to
# a hidden window that counts them), so the difference is what the status page's log costs.
# QUENDO_BENCH_STUB names another stub to build the installers from (to compare two builds of
# the installer in alternating runs); the driver and the engine benchmark stay the build's.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=$(cd "${1:-$top/build}" && pwd)
runs=${2:-3}
shift $(($# > 2 ? 2 : $#))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(16 64)
build=$root/win64
data=$root/bench-install
wine=/usr/lib/wine/wine64
prefix=$data/prefix

cmake --build "$build" --target QuendoSetup WizardDriver InstallEngineBenchmark >/dev/null
cmake --build "$root/host" --target quendo-builder >/dev/null

# shellcheck source=tests/gui/gui-session.sh
source "$top/tests/gui/gui-session.sh"
trap gui_session_end EXIT
rm -rf "$data"
mkdir -p "$data"
gui_session_start "$build" "$prefix"
drive() { "$wine" "$build/WizardDriver.exe" "$@"; }
now() { date +%s.%N; }
destination="$prefix/drive_c/Program Files/Quendo"
copy_folder="$prefix/drive_c/copy"
engine_folder="$prefix/drive_c/engine"
group_folders() { find "$prefix/drive_c" -type d -path '*Start Menu/Programs/Quendo*'; }

# The peak resident set of the Unix process that runs the installer.
peak_kib() {
    local pid
    for pid in $(pgrep -f 'QuendoSetup\.exe'); do
        if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'QuendoSetup\.exe' &&
            [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" != /usr/bin/bash ]; then
            awk '/^VmHWM/ { print $2 }' "/proc/$pid/status"
            return
        fi
    done
    echo 0
}

printf '%-5s %-4s %6s %10s %7s %9s %7s %8s %7s %9s %9s\n' MiB run notes install_s wall_s engine_s copy_s ins/copy MB/s peak_MiB engine_MiB
for size in "${sizes[@]}"; do
    files=$data/files-$size
    mkdir -p "$files"
    # Real files from the cross toolchain, in path order, at most 255 and at most 2 MiB each,
    # until the size is reached; the last one is cut to make the total exact.
    python3 - "$files" "$size" <<'PY'
import os, sys
out, wanted = sys.argv[1], int(sys.argv[2]) << 20
paths = []
for root in ["/usr/x86_64-w64-mingw32", "/usr/lib/gcc/x86_64-w64-mingw32"]:
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path) and os.path.getsize(path) >= 64 << 10:
                paths.append(path)
paths.sort()
total = 0
for number, path in enumerate(paths):
    if total >= wanted or number == 255:
        break
    size = min(os.path.getsize(path), 2 << 20, wanted - total)
    with open(path, "rb") as source, open(os.path.join(out, "%03d_%s" % (number, os.path.basename(path))), "wb") as copy:
        copy.write(source.read(size))
    total += size
if total < wanted:
    sys.exit("not enough toolchain files")
PY
    installer=$data/QuendoSetup.exe
    "$root/host/quendo-builder" --quiet --stub "${QUENDO_BENCH_STUB:-$build/QuendoSetup.exe}" --folder "$files" \
        --output "$installer"
    bytes=$(du -sb "$files" | cut -f1)

    for run in $(seq 1 "$runs"); do
        rm -rf "$destination" "$copy_folder" "$engine_folder"
        group_folders | while read -r folder; do rm -rf "$folder"; done
        sync

        "$wine" "$installer" &
        installer_pid=$!
        drive wait-sheet 30000 >/dev/null
        drive press next ';' click 1012 ';' press next ';' press next >/dev/null
        drive wait-enabled 0x3025 10000 >/dev/null
        wall_start=$(now)
        read -r start end <<<"$(drive clock ';' press finish ';' wait-box 600000 ';' clock |
            tr -d '\r' | tr '\n' ' ')"
        wall_end=$(now)
        peak=$(peak_kib)
        box=$(drive close-boxes)
        case "$box" in *インストールが完了しました*) ;; *) echo "install failed: $box" >&2; exit 1 ;; esac
        drive wait-enabled 0x3025 10000 >/dev/null
        drive press finish >/dev/null
        drive wait-gone 10000 >/dev/null
        wait "$installer_pid" || true
        if ! diff -r "$files" "$destination" -x UinstInf.ini -x UinstLst.txt >/dev/null; then
            echo "installed files differ from the payload" >&2
            exit 1
        fi

        sync
        copy_start=$(now)
        "$wine" cmd /c xcopy /e /i /q /y "Z:${files//\//\\}" 'C:\copy' >/dev/null
        copy_end=$(now)

        sync
        read -r engine_s notes engine_peak < <("$wine" "$build/InstallEngineBenchmark.exe" \
            "Z:${installer//\//\\}" 'C:\engine' | tr -d '\r')
        awk -v size="$size" -v run="$run" -v a="$start" -v b="$end" -v c="$copy_start" \
            -v wall="$(awk -v a="$wall_start" -v b="$wall_end" 'BEGIN { print b - a }')" \
            -v d="$copy_end" -v bytes="$bytes" -v peak="$peak" -v engine="$engine_s" \
            -v notes="$notes" -v engine_peak="$engine_peak" 'BEGIN {
                install = b - a; copy = d - c
                printf "%-5s %-4s %6d %10.2f %7.2f %9.2f %7.2f %8.2f %7.1f %9.1f %9.1f\n", size,
                       run, notes, install, wall, engine, copy, install / copy, bytes / 1e6 / install,
                       peak / 1024, engine_peak }'
    done
    rm -rf "$files" "$installer"
done
