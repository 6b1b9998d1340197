#!/usr/bin/env bash
# Keys, certificates, signed and encrypted data, by openssl and gpg.
#
#   make_fixtures.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"

openssl req -x509 -newkey rsa:2048 -nodes -keyout rsa.key -subj "/O=Quivarro/CN=qvr.example" \
    -days 30 -out "$out/cert.pem" 2>/dev/null
openssl x509 -in "$out/cert.pem" -outform DER -out "$out/cert.der"
openssl pkcs8 -topk8 -nocrypt -in rsa.key -outform DER -out "$out/key.p8"
openssl pkcs8 -topk8 -v2 aes-256-cbc -passout pass:qvr -in rsa.key -outform DER -out "$out/key-encrypted.p8"
openssl rsa -in rsa.key -traditional -outform DER -out "$out/rsa-pkcs1.der" 2>/dev/null
openssl pkcs12 -export -inkey rsa.key -in "$out/cert.pem" -passout pass:qvr -out "$out/store.p12"
openssl pkcs12 -in "$out/store.p12" -nodes -passin pass:qvr -out "$out/store-contents.pem"
openssl crl2pkcs7 -nocrl -certfile "$out/cert.pem" -outform DER -out "$out/bundle.p7b"
printf 'hello\n' >note.txt
openssl smime -sign -binary -nodetach -in note.txt -signer "$out/cert.pem" -inkey rsa.key \
    -outform DER -out "$out/signed.p7s"
openssl smime -encrypt -aes256 -binary -in note.txt -outform DER -out "$out/enveloped.p7m" "$out/cert.pem"
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec.key
openssl pkey -in ec.key -pubout -outform DER -out "$out/ec-public.der"
openssl req -new -key ec.key -subj "/CN=request.example" -outform DER -out "$out/request.csr"
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
pgp() {  # gpg at a fixed time, without a passphrase, its warnings of the fixed time silenced
    gpg --batch --quiet --faked-system-time 20200913T122640! --pinentry-mode loopback --passphrase '' \
        "$@" 2>/dev/null
}
pgp --quick-gen-key 'Qvr Test <qvr@example.org>' ed25519 sign never >/dev/null
pgp --quick-add-key "$(pgp --list-keys --with-colons | awk -F: '/^fpr/ {print $10; exit}')" cv25519 encr never >/dev/null
pgp --export qvr@example.org >"$out/public.gpg"
pgp --armor --export qvr@example.org >"$out/public.asc"
pgp --export-secret-keys qvr@example.org >"$out/secret.gpg"
pgp --detach-sign -o "$out/note.sig" note.txt
pgp --sign -o "$out/note-signed.gpg" note.txt
pgp --trust-model always -r qvr@example.org --encrypt -o "$out/note.gpg" note.txt
gpgconf --kill all 2>/dev/null || true
