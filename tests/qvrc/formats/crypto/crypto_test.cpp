// The crypto family on keys, certificates, signed and encrypted data that
// openssl and gpg made at build time, and on laid-out headers that are none.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expect_lines.h"

namespace {

using expect::Bytes;

TEST(CryptoTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"crypto/cert.pem",
         "PEM block \"CERTIFICATE\": X.509 certificate, version 3, subject \"qvr.example\" "
         "(self-signed), "
         "ASCII text",
         "key: RSA 2048-bit, signed with SHA-256 with RSA"},
        {"crypto/store-contents.pem", "PEM, 2 blocks: \"CERTIFICATE\", \"PRIVATE KEY\", ASCII text",
         "block 1: X.509 certificate, version 3, subject \"qvr.example\" (self-signed)"},
        {"crypto/cert.der",
         "X.509 certificate, version 3, subject \"qvr.example\" (self-signed) (DER)",
         "valid from "},
        {"crypto/key.p8", "PKCS#8 private key, RSA 2048-bit (DER)", ""},
        {"crypto/key-encrypted.p8",
         "PKCS#8 encrypted private key, PBES2 (PBKDF2, AES-256-CBC) (DER)", ""},
        {"crypto/rsa-pkcs1.der", "RSA private key (PKCS#1), 2048-bit (DER)", ""},
        {"crypto/store.p12",
         "PKCS#12 key store, version 3, 2 safes (1 encrypted), MAC with SHA-256, 2048 iterations "
         "(DER)",
         "encrypted safe: PBES2 (PBKDF2, AES-256-CBC)"},
        {"crypto/bundle.p7b", "PKCS#7 certificate bundle, 1 certificate (DER)",
         "first certificate: subject \"qvr.example\" (self-signed)"},
        {"crypto/signed.p7s", "PKCS#7 signed data, 1 signer, 1 certificate (DER)", "content: data"},
        {"crypto/enveloped.p7m", "PKCS#7 enveloped data, 1 recipient, AES-256-CBC (DER)", ""},
        {"crypto/ec-public.der", "public key (X.509 SubjectPublicKeyInfo), EC P-256 (DER)", ""},
        {"crypto/request.csr", "certificate request (PKCS#10), subject \"request.example\" (DER)",
         "key: EC P-256, signed with ECDSA with SHA-256"},
        {"crypto/public.gpg", "OpenPGP public key, version 4, EdDSA Ed25519, 1 user ID, 1 subkey",
         "user ID: \"Qvr Test <qvr@example.org>\""},
        {"crypto/public.asc",
         "PEM block \"PGP PUBLIC KEY BLOCK\": OpenPGP public key, version 4, EdDSA Ed25519, 1 user "
         "ID, "
         "1 subkey, ASCII text",
         "created 2020-09-13 12:26:40 UTC"},
        {"crypto/secret.gpg", "OpenPGP secret key, version 4, EdDSA Ed25519, 1 user ID, 1 subkey",
         ""},
        {"crypto/note.sig",
         "OpenPGP signature, version 4, of a binary document, EdDSA with SHA-256", ""},
        {"crypto/note-signed.gpg", "OpenPGP compressed data, ZIP", ""},
        {"crypto/note.gpg", "OpenPGP encrypted message, 1 recipient (ECDH)", ""},
    });
}

// A key packet's header (old format, tag 6, two-byte length) whose body is
// too short to be a key; a DER sequence that is none of the kinds. Laid
// out from the published formats with this test's own constants.
TEST(CryptoTest, HeadersWithoutTheirStructureAreUnknown) {
    expect::ExpectOutputs({
        {"openpgp header alone", Bytes{0x99, 0x00, 0x05, 4, 0, 0, 0, 0},
         "unknown binary data, 8 bytes\r\n"},
        {"der of no kind",
         Bytes{0x30, 0x0E, 0x02, 0x01, 0x05, 0x02, 0x01, 0x06, 0x02, 0x01, 0x07, 0x02, 0x01, 0x08,
               0x05, 0x00},
         "unknown binary data, 16 bytes\r\n"},
    });
}

}  // namespace
