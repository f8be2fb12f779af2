#!/usr/bin/env bash
# Installs what is missing on Debian 12, for the demo or for everything.
#   scripts/install-deps.sh [demo|all]   (default: all)
#     demo  what scripts/demo.sh needs: the host compiler, CMake and libcrypto for the builder, both
#           mingw-w64 compilers for the two stubs, wine64 to install the x86_64 installer,
#           Xvfb and the screenshot tools, a Japanese font and the ja_JP.UTF-8 locale;
#     all   that and what the tests add: GoogleTest, Wine's 32-bit loader (the i386
#           architecture, and an emulator where the kernel runs no i386 programs), clang for
#           the fuzzers, Google Benchmark, signing and the other tools the tests call.
# Needs root (or sudo) when something has to be installed.
set -euo pipefail
set_name=${1:-all}

demo_packages=(
    cmake ninja-build g++ libcli11-dev libxxhash-dev libssl-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64
    xvfb x11-apps imagemagick fonts-ipafont-gothic locales
)
test_packages=(
    clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev zlib1g-dev
    wine wine32:i386 xauth python3 xz-utils gzip time osslsigncode openssl
)
case $set_name in
demo) packages=("${demo_packages[@]}") ;;
all) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 [demo|all]" >&2
    exit 2
    ;;
esac

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The installer that ships is the i686 one; its tests run under Wine's 32-bit loader, which
# comes from the i386 architecture. The demo installs the x86_64 installer and needs none of it.
added_architecture=
if [ "$set_name" = all ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture"
    as_root dpkg --add-architecture i386
    added_architecture=yes
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ] || [ -n "$added_architecture" ]; then
    as_root apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# Wine maps Japanese file names and arguments through the host's locale, so ja_JP.UTF-8 must
# exist as a Unix locale, not only as Wine's code page. It is listed in /etc/locale.gen and made
# by locale-gen: a locale made by localedef alone is wiped by the next package install that
# triggers the locales package (installing wine32:i386 did that).
if ! grep -Eq '^ja_JP\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo "Adding ja_JP.UTF-8 to /etc/locale.gen"
    echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
fi
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    echo "Generating the ja_JP.UTF-8 locale"
    as_root locale-gen >/dev/null
fi

# Wine's 32-bit loader must be able to run: natively, or through an emulator on kernels that
# run no i386 programs.
if [ "$set_name" = all ]; then
    "$(dirname "${BASH_SOURCE[0]}")/i386-support.sh"
fi
