#!/usr/bin/env bash
# Signs IN into OUT with Authenticode (SHA-256) under a certificate issued
# by a throw-away CA, both made here with openssl; OUT.verify says what
# osslsigncode's verification makes of the digest (verify.sh).
# With "nest", a second signature (SHA-1) is nested inside the first.
#   sign.sh IN OUT [nest]
set -euo pipefail
in=$(realpath "$1") out=$(realpath -m "$2") here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 3650 \
    -subj "/CN=Example CA" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
    -subj "/CN=Example Corp/O=Example Corp" 2>/dev/null
openssl x509 -req -in signer.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out signer.crt \
    -days 3650 2>/dev/null
osslsigncode sign -certs signer.crt -ac ca.crt -key signer.key -h sha256 \
    -in "$in" -out "$work/signed" >/dev/null
if [[ ${3:-} == nest ]]; then
    osslsigncode sign -nest -certs signer.crt -ac ca.crt -key signer.key -h sha1 \
        -in "$work/signed" -out "$work/nested" >/dev/null
    mv "$work/nested" "$work/signed"
fi
mv "$work/signed" "$out"
"$here/verify.sh" "$out"
