#!/usr/bin/env bash
# Makes sure that this machine can run i686 Linux programs, which Wine's 32-bit loader is: the
# installer that ships is the i686 one, and its tests run under that loader.
#
# Most x86_64 kernels run them natively. Some virtual machines' kernels do not (seen here: a
# guest kernel with IA32 emulation built in still refuses every i386 ELF with "Exec format
# error"). There, the kernel's binfmt_misc hands i386 programs to QEMU's user-mode emulator.
# Debian 12's QEMU 7.2 runs Wine so slowly that it is useless (about a minute per program start,
# spent reserving Wine's address space one 64 KiB block at a time); QEMU 10 from
# bookworm-backports starts a program in about 0.3 s.
#
# Needs root (or sudo) when something has to be installed or registered. The registration does
# not survive a reboot, so the test command calls this script every time it starts.
set -euo pipefail

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

runs_i386() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

if [ ! -x /usr/lib/wine/wine ]; then
    echo "error: /usr/lib/wine/wine is missing: install wine32:i386 (scripts/install-deps.sh)" >&2
    exit 1
fi
runs_i386 && exit 0

echo "This kernel runs no i386 programs; setting up QEMU's user-mode emulation for them"
qemu=/usr/bin/qemu-i386
if [ ! -x "$qemu" ] || ! "$qemu" --version | grep -Eq 'version ([89]|[1-9][0-9])\.'; then
    source_file=/etc/apt/sources.list.d/quendo-bookworm-backports.sources
    if [ ! -f "$source_file" ]; then
        printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' \
            'Suites: bookworm-backports' 'Components: main' \
            'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
            as_root tee "$source_file" >/dev/null
    fi
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        -t bookworm-backports qemu-user >/dev/null
fi

binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
    as_root mount -t binfmt_misc binfmt_misc "$binfmt"
fi
# qemu-user-binfmt may have registered i386 with another interpreter; ours replaces it.
if [ -e "$binfmt/qemu-i386" ]; then
    echo -1 | as_root tee "$binfmt/qemu-i386" >/dev/null
fi
# An i386 ELF executable or shared object (e_ident class 1, e_machine 3). F: the interpreter is
# opened now, so it works in every mount namespace.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
echo ":qemu-i386:M::$magic:$mask:$qemu:F" | as_root tee "$binfmt/register" >/dev/null

if ! runs_i386; then
    echo "error: i386 programs still do not run (QEMU $("$qemu" --version | head -n 1))" >&2
    exit 1
fi
echo "i386 programs run through $("$qemu" --version | head -n 1)"
