// PKCS#7 (signed, enveloped and encrypted data), PKCS#8 private keys, plain
// and encrypted, and PKCS#12 key stores: what they hold, counted, and the
// algorithms that protect them.
#include "fields/text.h"
#include "formats/crypto/crypto_names.h"
#include "formats/crypto/der_objects.h"

namespace qvrc {
namespace {

// Matched as text against what OidText() returns, so each must stay in dotted decimal form.
constexpr char OID_DATA[] = "1.2.840.113549.1.7.1";
constexpr char OID_SIGNED_DATA[] = "1.2.840.113549.1.7.2";
constexpr char OID_ENVELOPED_DATA[] = "1.2.840.113549.1.7.3";
constexpr char OID_ENCRYPTED_DATA[] = "1.2.840.113549.1.7.6";
constexpr char OID_PBES2[] = "1.2.840.113549.1.5.13";
constexpr uint8_t PFX_VERSION = 3;

// Takes its cursor by value, so counting leaves the caller's untouched. A set that breaks off
// midway counts as 0, not as the elements before the break.
size_t Count(Der elements) {
    size_t count = 0;
    while (elements.Skip()) ++count;
    return elements.Failed() ? 0 : count;
}

// A ContentInfo: its type and the [0] box around its content.
bool ContentInfo(Der element, std::string& type, Der& content) {
    // The type may already be set when this returns false, so callers must use neither output
    // without checking the result.
    Der info, oid;
    if (!element.Take(DER_SEQUENCE, info) || !info.Take(DER_OID, oid)) return false;
    type = oid.OidText();
    // The content is optional. Resetting it keeps a caller that reuses one variable in a loop, as
    // Safes does, from seeing the previous element's content.
    if (!info.Take(DER_CONTEXT_0, content)) content = Der();
    // Anything left after the optional box means that the sequence is no ContentInfo.
    return info.Empty();
}

// "AES-256-CBC" of an encryption algorithm; for PBES2 its key derivation
// and cipher: "PBES2 (PBKDF2, AES-256-CBC)".
std::string Encryption(Der identifier) {
    Der inner, oid, parameters, derivation, cipher, derivationOid, cipherOid;
    if (!identifier.Take(DER_SEQUENCE, inner) || !inner.Take(DER_OID, oid)) return "";
    std::string name = AlgorithmName(oid.OidText());
    // The derivation must be taken before the cipher, as they lie in that order. If any part of
    // the PBES2 parameters does not parse, the answer falls back to the bare algorithm name.
    if (oid.OidText() != OID_PBES2 || !inner.Take(DER_SEQUENCE, parameters) ||
        !parameters.Take(DER_SEQUENCE, derivation) || !derivation.Take(DER_OID, derivationOid) ||
        !parameters.Take(DER_SEQUENCE, cipher) || !cipher.Take(DER_OID, cipherOid))
        return name;
    return name + " (" + AlgorithmName(derivationOid.OidText()) + ", " +
           AlgorithmName(cipherOid.OidText()) + ")";
}

// EncryptedContentInfo: content type, algorithm, [0] the encrypted bytes.
std::string ContentEncryption(Der& within) {
    // Reads from the caller's own cursor, which must already stand at the EncryptedContentInfo.
    // The encrypted bytes are never looked at, and an empty result makes the calling describers
    // give up.
    Der info, type, algorithm, ignored;
    uint8_t tag;
    // The content type is taken only to step past it. Next also hands out the whole algorithm
    // element, because Encryption opens the outer sequence itself.
    if (!within.Take(DER_SEQUENCE, info) || !info.Take(DER_OID, type) ||
        !info.Next(tag, ignored, &algorithm) || tag != DER_SEQUENCE)
        return "";
    return Encryption(algorithm);
}

std::string SignedData(Der box, Report& report) {
    Der signedData, version, digests, content, certificates, signers, element, inner;
    std::string contentType;
    uint8_t tag;
    // The fields are read strictly in order, and the digest set is only stepped over to reach the
    // inner ContentInfo.
    if (!box.Take(DER_SEQUENCE, signedData) || !signedData.Take(DER_INTEGER, version) ||
        !signedData.Take(DER_SET, digests) || !signedData.Next(tag, inner, &element) ||
        !ContentInfo(element, contentType, content))
        return "";
    size_t certificateCount = 0;
    if (signedData.Take(DER_CONTEXT_0, certificates)) {
        // Every certificate is counted, but only the first is parsed for its names. The count
        // rises after the body, so it is still 0 for that one.
        for (Der walk = certificates; walk.Next(tag, inner, &element); ++certificateCount) {
            std::string names =
                certificateCount == 0 ? CertificateNames(report.texts, element) : "";
            if (!names.empty()) report.Add(LineKind::FirstCertificate, names);
        }
    }
    if (signedData.Peek(tag) && tag == DER_CONTEXT_1) signedData.Skip();  // revocation lists
    if (!signedData.Take(DER_SET, signers)) return "";
    size_t signerCount = Count(signers);
    // An absent box and an empty one look alike here, hence the wording. Content of another type
    // is named even when it is empty.
    std::string held = contentType == OID_DATA && content.Empty() ? "no content (detached or none)"
                                                                  : AlgorithmName(contentType);
    report.Add(LineKind::Content, held);
    // Certificates are often shipped in signed data that nobody signed. With neither signers nor
    // certificates the general line below is used, with both counts 0.
    if (signerCount == 0 && certificateCount > 0)
        return "PKCS#7 certificate bundle, " + Plural(certificateCount, "certificate");
    return "PKCS#7 signed data, " + Plural(signerCount, "signer") + ", " +
           Plural(certificateCount, "certificate");
}

std::string EnvelopedData(Der box) {
    Der enveloped, version, recipients;
    uint8_t tag;
    if (!box.Take(DER_SEQUENCE, enveloped) || !enveloped.Take(DER_INTEGER, version)) return "";
    // This optional field has to be stepped over first, or the recipient set would not be the next
    // element.
    if (enveloped.Peek(tag) && tag == DER_CONTEXT_0) enveloped.Skip();  // originator
    if (!enveloped.Take(DER_SET, recipients)) return "";
    // Works only after the recipients are taken, since it continues from the same cursor.
    std::string encryption = ContentEncryption(enveloped);
    if (encryption.empty()) return "";
    return "PKCS#7 enveloped data, " + Plural(Count(recipients), "recipient") + ", " + encryption;
}

std::string EncryptedData(Der box) {
    Der encrypted, version;
    if (!box.Take(DER_SEQUENCE, encrypted) || !encrypted.Take(DER_INTEGER, version)) return "";
    std::string encryption = ContentEncryption(encrypted);
    return encryption.empty() ? "" : "PKCS#7 encrypted data, " + encryption;
}

// The PKCS#12 authenticated safe: a sequence of ContentInfos, plain or encrypted.
void Safes(Der data, Report& report, std::string& line) {
    // The safes lie inside an octet string as DER of their own, so two layers are opened. If
    // either fails, the line stays as it was.
    Der octets, safes, element, inner, content;
    std::string type;
    uint8_t tag;
    if (!data.Take(DER_OCTET_STRING, octets) || !octets.Take(DER_SEQUENCE, safes)) return;
    size_t plain = 0, encrypted = 0;
    std::string encryption;
    // Stops at the first element that is no ContentInfo and keeps the counts so far. Types other
    // than plain and encrypted data are passed over uncounted.
    while (safes.Next(tag, inner, &element) && ContentInfo(element, type, content)) {
        if (type == OID_DATA) ++plain;
        if (type != OID_ENCRYPTED_DATA) continue;
        Der encryptedData, version;
        // The increment comes first so that each encrypted safe is counted, while only the first
        // has its algorithm read. One plain and two encrypted safes give a total of 3, with "(2
        // encrypted)".
        if (++encrypted == 1 && content.Take(DER_SEQUENCE, encryptedData) &&
            encryptedData.Take(DER_INTEGER, version))
            encryption = ContentEncryption(encryptedData);
    }
    line += ", " + Plural(plain + encrypted, "safe");
    if (encrypted) line += " (" + std::to_string(encrypted) + " encrypted)";
    if (!encryption.empty()) report.Add(LineKind::EncryptedSafe, encryption);
}

}  // namespace

std::string DescribePkcs7(Der element, Report& report) {
    std::string type;
    Der content;
    // An empty result means not recognised, which includes a ContentInfo of bare data.
    if (!ContentInfo(element, type, content)) return "";
    if (type == OID_SIGNED_DATA) return SignedData(content, report);
    if (type == OID_ENVELOPED_DATA) return EnvelopedData(content);
    if (type == OID_ENCRYPTED_DATA) return EncryptedData(content);
    return "";
}

// PrivateKeyInfo (version, algorithm, key) or EncryptedPrivateKeyInfo.
std::string DescribePkcs8(Der element, Report&) {
    Der info, version, algorithm, key, ignored, encrypted;
    uint8_t tag;
    if (!element.Take(DER_SEQUENCE, info)) return "";
    // The attempt at a plain key moves the cursor, so the encrypted form is tried from this
    // untouched copy.
    Der copy = info;
    // The size is tested before the byte is read, so an empty INTEGER is never indexed. Elements
    // after the key, such as attributes, are allowed.
    if (info.Take(DER_INTEGER, version) && version.Size() == 1 && version.Data()[0] <= 1 &&
        info.Next(tag, ignored, &algorithm) && tag == DER_SEQUENCE &&
        info.Take(DER_OCTET_STRING, key)) {
        std::string keyText = PrivateKeyText(algorithm, key);
        return keyText.empty() ? "" : "PKCS#8 private key, " + keyText;
    }
    // The encrypted form is exactly two elements, an algorithm and an octet string.
    if (!copy.Next(tag, ignored, &algorithm) || tag != DER_SEQUENCE ||
        !copy.Take(DER_OCTET_STRING, encrypted) || !copy.Empty())
        return "";
    std::string encryption = Encryption(algorithm);
    // Other structures, such as a DigestInfo, have the same shape, so the algorithm must be a
    // password-based one. The test relies on the spelling AlgorithmName gives: "PBES2 (...)"
    // passes through its first three letters.
    if (encryption.compare(0, 3, "PBE") != 0 && encryption.compare(0, 6, "scrypt") != 0) return "";
    return "PKCS#8 encrypted private key, " + encryption;
}

// PFX: version 3, the authenticated safe, the MAC over it.
std::string DescribePkcs12(Der element, Report& report) {
    Der pfx, version, authSafe, content, mac, digestInfo, digestAlgorithm, digestOid, salt, rounds;
    std::string type;
    uint8_t tag;
    Der ignored;
    if (!element.Take(DER_SEQUENCE, pfx) || !pfx.Take(DER_INTEGER, version) ||
        version.Size() != 1 || version.Data()[0] != PFX_VERSION ||
        !pfx.Next(tag, ignored, &authSafe) || !ContentInfo(authSafe, type, content) ||
        (type != OID_DATA && type != OID_SIGNED_DATA))
        return "";
    std::string line = "PKCS#12 key store, version 3";
    // With signed data as the outer type, the safes are not walked and the line carries no count
    // of them.
    if (type == OID_DATA) Safes(content, report, line);
    // The MAC is optional: without one, or with one that does not parse, the line simply ends
    // earlier.
    if (pfx.Take(DER_SEQUENCE, mac) && mac.Take(DER_SEQUENCE, digestInfo) &&
        digestInfo.Take(DER_SEQUENCE, digestAlgorithm) &&
        digestAlgorithm.Take(DER_OID, digestOid)) {
        line += ", MAC with " + AlgorithmName(digestOid.OidText());
        // The salt is taken only to reach the iteration count behind it. That count may be left
        // out, and then none is shown.
        if (mac.Take(DER_OCTET_STRING, salt) && mac.Take(DER_INTEGER, rounds) &&
            rounds.Size() <= 4) {
            // Big-endian bytes are folded into 32 bits, which the four-byte limit above keeps from
            // overflowing: 08 00 gives 8, then 8 << 8 | 0 = 2048.
            uint32_t count = 0;
            for (size_t i = 0; i < rounds.Size(); ++i) count = count << 8 | rounds.Data()[i];
            line += ", " + Plural(count, "iteration");
        }
    }
    return line;
}

}  // namespace qvrc
