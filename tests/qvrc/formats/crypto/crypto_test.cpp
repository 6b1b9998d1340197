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

namespace {

// PGP 2.5 and before wrote keys and signatures of version 2, laid out as
// version 3 (RFC 2440, 5.2.2 and 5.5.2); no tool here writes them. An
// old-format public key packet (tag 6, two-byte length): the version, the
// creation time, the days of validity, RSA, the modulus and exponent as
// MPIs; a user ID packet (tag 13, one-byte length); and a signature packet
// (tag 2, two-byte length) of version 2 with its 5 hashed bytes.
Bytes Version2Key(uint8_t version) {
    fixtures::Builder key;
    key.U8(version).U32BE(738000000).U16BE(0).U8(1).U16BE(512).Fill(0xC3, 64).U16BE(5).U8(0x11);
    fixtures::Builder signature;
    signature.U8(version).U8(5).U8(0x10).U32BE(738000000).Fill(0x42, 8).U8(1).U8(1);
    signature.U8(0xAB).U8(0xCD).U16BE(512).Fill(0x5A, 64);
    Bytes body = key.Done(), signed_ = signature.Done();
    const std::string user = "Qvr Test <qvr@example.org>";
    fixtures::Builder b;
    b.U8(0x99).U16BE(body.size());
    for (uint8_t byte : body) b.U8(byte);
    b.U8(0xB4).U8(user.size()).Text(user).U8(0x89).U16BE(signed_.size());
    for (uint8_t byte : signed_) b.U8(byte);
    return b.Done();
}

TEST(CryptoTest, VersionTwoKeysAreReadAsVersionThree) {
    expect::ExpectLines(Version2Key(2),
                        {"OpenPGP public key, version 2, RSA 512-bit, 1 user ID, 0 subkeys",
                         "user ID: \"Qvr Test <qvr@example.org>\"", "created 1993-05-21 ..."});
    // Version 1 was never written: the same bytes are no key.
    EXPECT_EQ(expect::FirstLine(Scan(Version2Key(1))).find("OpenPGP"), std::string::npos);
}

}  // namespace
