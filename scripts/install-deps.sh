#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, only what is missing.
# Needs root (or sudo) when something has to be installed.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev
    googletest libgtest-dev libbenchmark-dev zlib1g-dev libcli11-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64
    xvfb xauth x11-apps imagemagick fonts-ipafont-gothic locales python3
    xz-utils gzip time
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$package")
    fi
done

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# Wine maps Japanese file names and arguments through the host's locale, so ja_JP.UTF-8 must
# exist as a Unix locale, not only as Wine's code page.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    echo "Generating the ja_JP.UTF-8 locale"
    as_root localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8
fi
