#!/usr/bin/env bash
# Signs a finished installer in place with Authenticode (osslsigncode): the certificate table
# is appended behind the payload, where the installer knows to stop reading.
#
#   scripts/sign.sh INSTALLER CERT KEY
#
# CERT is a PEM certificate (or chain), KEY its PEM private key. A timestamp server is not
# asked: add -t/-ts options here when a release needs one.
set -euo pipefail
if [ $# -ne 3 ]; then
    echo "usage: $0 INSTALLER CERT KEY" >&2
    exit 2
fi
installer=$1 cert=$2 key=$3
# osslsigncode will not write over an existing file.
signed=$installer.signing.$$
rm -f "$signed"
trap 'rm -f "$signed"' EXIT
osslsigncode sign -certs "$cert" -key "$key" -h sha256 -n "Quendo Setup" \
    -in "$installer" -out "$signed" >/dev/null
mv -f "$signed" "$installer"
trap - EXIT
