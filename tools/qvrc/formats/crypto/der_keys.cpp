// X.509 certificates and requests, and the keys in them: names, validity,
// key algorithm and size, the algorithm of the signature.
#include "formats/crypto/crypto_names.h"
#include "formats/crypto/der_objects.h"

namespace qvrc {
namespace {

// The fields of a certificate that the report uses, filled by ReadCertificate. The four on the
// first Der line are whole elements with their headers, because their readers take the outer
// SEQUENCE again; from and to are bare contents whose tags are kept beside them, as DerTime needs
// both.
struct Certificate {
    // Stays "1" when the certificate has no version field.
    std::string version = "1";
    Der signatureAlgorithm, issuer, subject, publicKeyInfo;
    uint8_t fromTag = 0, toTag = 0;
    Der from, to;
};

std::string Algorithm(Der identifier) {
    Der inner, oid;
    if (!identifier.Take(DER_SEQUENCE, inner) || !inner.Take(DER_OID, oid)) return "";
    return AlgorithmName(oid.OidText());
}

// Walks the fields in their fixed X.509 order and gives up at the first that has the wrong tag. On
// false, c may be partly filled and must not be used.
bool ReadCertificate(Der element, Certificate& c) {
    Der outer, tbs, versionBox, version, serial, validity, ignored;
    uint8_t tag;
    if (!element.Take(DER_SEQUENCE, outer) || !outer.Take(DER_SEQUENCE, tbs)) return false;
    if (tbs.Take(DER_CONTEXT_0, versionBox)) {
        // The stored number is one less than the version: 2 means version 3, and anything above
        // that is refused.
        if (!versionBox.Take(DER_INTEGER, version) || version.Size() != 1 || version.Data()[0] > 2)
            return false;
        c.version = std::to_string(version.Data()[0] + 1);
    }
    // The third argument of Next receives the whole element, while ignored takes contents that are
    // not needed here.
    if (!tbs.Take(DER_INTEGER, serial) || !tbs.Next(tag, ignored, &c.signatureAlgorithm) ||
        tag != DER_SEQUENCE || !tbs.Next(tag, ignored, &c.issuer) || tag != DER_SEQUENCE ||
        !tbs.Take(DER_SEQUENCE, validity) || !validity.Next(c.fromTag, c.from) ||
        !validity.Next(c.toTag, c.to) || !tbs.Next(tag, ignored, &c.subject) ||
        tag != DER_SEQUENCE || !tbs.Next(tag, ignored, &c.publicKeyInfo) || tag != DER_SEQUENCE)
        return false;
    // One readable time is enough to accept the certificate, so that DescribeCertificate can still
    // name it and report the other time as a problem. With neither readable it is not taken for a
    // certificate.
    return !DerTime(c.fromTag, c.from).empty() || !DerTime(c.toTag, c.to).empty();
}

std::string BitStringDer(Der bitString) {  // the DER inside a key's BIT STRING
    // The first byte of a BIT STRING counts the unused bits at its end; DER inside it fills whole
    // bytes, so the count must be 0. The byte is then dropped.
    if (bitString.Size() < 1 || bitString.Data()[0] != 0) return "";
    return std::string(bitString.Data() + 1, bitString.Data() + bitString.Size());
}

// The modulus of an RSA key: the first INTEGER after `skip` others.
uint32_t RsaBits(const uint8_t* data, size_t size, int skip) {
    Der whole(data, size), key, integer;
    if (!whole.Take(DER_SEQUENCE, key)) return 0;
    // A public key starts with the modulus (skip 0); a private key has its version in front (skip
    // 1).
    for (int i = 0; i < skip; ++i)
        if (!key.Take(DER_INTEGER, integer)) return 0;
    return key.Take(DER_INTEGER, integer) ? IntegerBits(integer) : 0;
}

// The key's size where the parameters or the key say it.
std::string SizedKey(const std::string& name, Der parameters, const uint8_t* key, size_t size,
                     bool privateKey) {
    // The callers have already taken the algorithm's identifier, so parameters stands at whatever
    // follows it: a curve's identifier for EC, a SEQUENCE beginning with the prime for DSA. When
    // the expected part is missing, the bare algorithm name is returned.
    Der oid, dsa, prime;
    if (name == "RSA") {
        uint32_t bits = RsaBits(key, size, privateKey ? 1 : 0);
        return bits ? "RSA " + std::to_string(bits) + "-bit" : name;
    }
    if (name == "EC" && parameters.Take(DER_OID, oid)) return "EC " + AlgorithmName(oid.OidText());
    if (name == "DSA" && parameters.Take(DER_SEQUENCE, dsa) && dsa.Take(DER_INTEGER, prime))
        return "DSA " + std::to_string(IntegerBits(prime)) + "-bit";
    return name;
}

// The subject's name, and the issuer's unless they are the same.
std::string NamesOf(TextPolicy texts, const Certificate& c) {
    std::string subject = NameText(texts, c.subject, DER_NAME_LIMIT);
    // Self-signed is judged by the two encoded names being byte for byte equal; the signature is
    // not computed.
    if (c.issuer.SameBytes(c.subject)) return "subject \"" + subject + "\" (self-signed)";
    return "subject \"" + subject + "\" (issuer \"" + NameText(texts, c.issuer, DER_NAME_LIMIT) +
           "\")";
}

}  // namespace

std::string PublicKeyText(Der publicKeyInfo) {
    Der info, algorithm, oid, key;
    if (!publicKeyInfo.Take(DER_SEQUENCE, info) || !info.Take(DER_SEQUENCE, algorithm) ||
        !algorithm.Take(DER_OID, oid) || !info.Take(DER_BIT_STRING, key))
        return "";
    // This string owns the key's bytes and must live until SizedKey returns, since that gets a
    // bare pointer into it.
    std::string bytes = BitStringDer(key);
    return SizedKey(AlgorithmName(oid.OidText()), algorithm,
                    reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false);
}

std::string PrivateKeyText(Der algorithm, Der privateKey) {
    Der inner, oid;
    if (!algorithm.Take(DER_SEQUENCE, inner) || !inner.Take(DER_OID, oid)) return "";
    // An RSA privateKey is expected to hold a PKCS#1 structure, hence true, which skips the
    // version before the modulus.
    return SizedKey(AlgorithmName(oid.OidText()), inner, privateKey.Data(), privateKey.Size(),
                    true);
}

std::string CertificateNames(TextPolicy texts, Der element) {
    Certificate c;
    return ReadCertificate(element, c) ? NamesOf(texts, c) : "";
}

std::string CertificateSubject(TextPolicy texts, Der element) {
    Certificate c;
    return ReadCertificate(element, c) ? NameText(texts, c.subject, DER_NAME_LIMIT) : "";
}

std::string DescribeCertificate(Der element, Report& report) {
    Certificate c;
    // Nothing goes into the report before this check, so a failed attempt leaves no lines behind.
    if (!ReadCertificate(element, c)) return "";
    std::string from = DerTime(c.fromTag, c.from), to = DerTime(c.toTag, c.to);
    report.Add(LineKind::Detail,
               "valid from " + (from.empty() ? "?" : from) + " to " + (to.empty() ? "?" : to));
    // The order of the times is compared when both were read; an empty string would sort before
    // any date and give a false complaint.
    if (from.empty() || to.empty())
        report.Problem("certificate's validity holds a time that is none");
    else if (to < from)
        report.Problem("certificate's validity ends (" + to + ") before it starts");
    report.Add(LineKind::Key,
               PublicKeyText(c.publicKeyInfo) + ", signed with " + Algorithm(c.signatureAlgorithm));
    return "X.509 certificate, version " + c.version + ", " + NamesOf(report.texts, c);
}

// PKCS#10: version 0, the subject, its key, attributes; then the signature.
std::string DescribeCertificateRequest(Der element, Report& report) {
    Der outer, info, version, ignored, subject, key, algorithm;
    uint8_t tag;
    // The attributes box must be present even if empty. The algorithm is taken from outer, where
    // it follows the signed info, and the signature must come after it.
    if (!element.Take(DER_SEQUENCE, outer) || !outer.Take(DER_SEQUENCE, info) ||
        !info.Take(DER_INTEGER, version) || version.Size() != 1 || version.Data()[0] != 0 ||
        !info.Next(tag, ignored, &subject) || tag != DER_SEQUENCE ||
        !info.Next(tag, ignored, &key) || tag != DER_SEQUENCE ||
        !info.Take(DER_CONTEXT_0, ignored) || !outer.Next(tag, ignored, &algorithm) ||
        !outer.Take(DER_BIT_STRING, ignored))
        return "";
    std::string keyText = PublicKeyText(key);
    // An unreadable key means this is not a request, and the check stands before the first report
    // line.
    if (keyText.empty()) return "";
    report.Add(LineKind::Key, keyText + ", signed with " + Algorithm(algorithm));
    return "certificate request (PKCS#10), subject \"" +
           NameText(report.texts, subject, DER_NAME_LIMIT) + "\"";
}

std::string DescribePublicKey(Der element, Report&) {
    // Take moves element past what it read, so a copy from before is kept for PublicKeyText, which
    // wants the whole element. Requiring info to be empty after the BIT STRING keeps longer
    // structures out.
    Der whole = element, info, ignored;
    uint8_t tag;
    if (!element.Take(DER_SEQUENCE, info) || !info.Next(tag, ignored) || tag != DER_SEQUENCE ||
        !info.Take(DER_BIT_STRING, ignored) || !info.Empty())
        return "";
    std::string key = PublicKeyText(whole);
    return key.empty() ? "" : "public key (X.509 SubjectPublicKeyInfo), " + key;
}

// PKCS#1: version 0 and nine integers (modulus first).
std::string DescribeRsaPrivateKey(Der element, Report&) {
    Der key, integer;
    if (!element.Take(DER_SEQUENCE, key)) return "";
    int integers = 0;
    uint32_t bits = 0;
    // Counts every leading integer and notes the second, the modulus, which follows the version.
    // Anything left over, or a count other than nine, means another structure.
    while (key.Take(DER_INTEGER, integer))
        if (++integers == 2) bits = IntegerBits(integer);
    if (integers != 9 || !key.Empty() || !bits) return "";
    return "RSA private key (PKCS#1), " + std::to_string(bits) + "-bit";
}

}  // namespace qvrc
