// Authenticode: the PKCS#7 signed data in the security directory. Who
// signed (the signer's and its issuer's common names), with which digest,
// and the file's Authenticode digest to check against the signed one (the
// pass that reads the whole file checks it). The signature over that
// digest and the certificate chain are not checked.
#include <algorithm>
#include <vector>

#include "fields/text.h"
#include "formats/pe/pe_detections.h"
#include "formats/shared/certificate_names.h"
#include "formats/shared/der.h"
#include "measure/digest_check.h"
#include "report/line_kinds.h"

namespace qvrc {
namespace {

constexpr size_t CERTIFICATE_READ_LIMIT = 1 << 20;
constexpr size_t SIGNED_DATA_HEAD = 32;  // enough for the outer sequence and its identifier

constexpr uint64_t CHECKSUM_SIZE = sizeof(pe::OptionalHeader32::checkSum);
constexpr uint32_t SECURITY_ENTRY_OFFSET =
    pe::IMAGE_DIRECTORY_ENTRY_SECURITY * sizeof(pe::DataDirectory);

const char OID_SIGNED_DATA[] = "1.2.840.113549.1.7.2";
const char OID_SPC_INDIRECT_DATA[] = "1.3.6.1.4.1.311.2.1.4";
const char OID_NESTED_SIGNATURE[] = "1.3.6.1.4.1.311.2.4.1";  // a second signature inside

struct DigestKind {
    const char* oid;
    const char* name;
    DigestAlgorithm algorithm;
};
const DigestKind DIGESTS[] = {
    {"1.2.840.113549.2.5", "MD5", DigestAlgorithm::Md5},
    {"1.3.14.3.2.26", "SHA-1", DigestAlgorithm::Sha1},
    {"2.16.840.1.101.3.4.2.1", "SHA-256", DigestAlgorithm::Sha256},
    {"2.16.840.1.101.3.4.2.2", "SHA-384", DigestAlgorithm::Sha384},
    {"2.16.840.1.101.3.4.2.3", "SHA-512", DigestAlgorithm::Sha512},
};

struct Signature {
    const DigestKind* digestKind = nullptr;
    std::string digestOid;
    Der digest;
    std::vector<CertificateIdentity> certificates;
    Der signerIssuer, signerSerial;
    bool nested = false;  // a second signature among the signer's unsigned attributes
};

// The signed content: an SpcIndirectDataContent whose DigestInfo holds
// the file's Authenticode digest.
bool ReadIndirectData(Der& signedData, Signature& s) {
    Der content, oid, explicit0, spc, digestInfo, algorithm, algorithmOid;
    if (!signedData.Take(DER_SEQUENCE, content) || !content.Take(DER_OID, oid) ||
        oid.OidText() != OID_SPC_INDIRECT_DATA || !content.Take(DER_CONTEXT_0, explicit0) ||
        !explicit0.Take(DER_SEQUENCE, spc) || !spc.Skip() || !spc.Take(DER_SEQUENCE, digestInfo) ||
        !digestInfo.Take(DER_SEQUENCE, algorithm) || !algorithm.Take(DER_OID, algorithmOid) ||
        !digestInfo.Take(DER_OCTET_STRING, s.digest))
        return false;
    s.digestOid = algorithmOid.OidText();
    for (const DigestKind& kind : DIGESTS)
        if (s.digestOid == kind.oid) s.digestKind = &kind;
    return true;
}

// After the signer's identifier: its digest algorithm, signed attributes
// ([0]), signature algorithm and signature, then its unsigned attributes
// ([1]), where a second signature is nested.
bool HasNestedSignature(Der signer) {
    uint8_t tag;
    Der attributes, attribute, oid;
    if (!signer.Skip()) return false;
    if (signer.Peek(tag) && tag == DER_CONTEXT_0) signer.Skip();
    if (!signer.Skip() || !signer.Skip() || !signer.Take(DER_CONTEXT_1, attributes)) return false;
    while (attributes.Take(DER_SEQUENCE, attribute))
        if (attribute.Take(DER_OID, oid) && oid.OidText() == OID_NESTED_SIGNATURE) return true;
    return false;
}

bool ReadSignedData(Der pkcs7, Signature& s) {
    Der content, oid, explicit0, signedData, certificates, element, signers, signer, sid;
    uint8_t tag;
    if (!pkcs7.Take(DER_SEQUENCE, content) || !content.Take(DER_OID, oid) ||
        oid.OidText() != OID_SIGNED_DATA || !content.Take(DER_CONTEXT_0, explicit0) ||
        !explicit0.Take(DER_SEQUENCE, signedData) || !signedData.Skip() || !signedData.Skip() ||
        !ReadIndirectData(signedData, s))
        return false;
    if (signedData.Take(DER_CONTEXT_0, certificates)) {
        Der inner;
        while (certificates.Next(tag, inner, &element)) {
            CertificateIdentity certificate;
            if (ReadCertificateIdentity(element, certificate))
                s.certificates.push_back(certificate);
        }
    }
    if (signedData.Peek(tag) && tag == DER_CONTEXT_1) signedData.Skip();  // revocation lists
    Der issuerInner;
    if (signedData.Take(DER_SET, signers) && signers.Take(DER_SEQUENCE, signer) && signer.Skip() &&
        signer.Take(DER_SEQUENCE, sid) && sid.Next(tag, issuerInner, &s.signerIssuer))
        sid.Take(DER_INTEGER, s.signerSerial);
    s.nested = HasNestedSignature(signer);
    return true;
}

// Whether a PKCS#7 ContentInfo of signed data begins at `at`: a sequence,
// then the signedData identifier, as DER writes them.
bool StartsSignedData(Reader& file, uint64_t at) {
    std::vector<uint8_t> head = file.Block(at, SIGNED_DATA_HEAD);
    Der outer(head.data(), head.size()), oid;
    uint8_t tag;
    if (!outer.Peek(tag) || tag != DER_SEQUENCE || head.size() < 2) return false;
    // The sequence is longer than this head: read its contents' start alone.
    size_t lengthBytes = head[1] & 0x80 ? 1 + (head[1] & 0x7F) : 1;
    if (1 + lengthBytes >= head.size()) return false;
    Der inner(head.data() + 1 + lengthBytes, head.size() - 1 - lengthBytes);
    return inner.Take(DER_OID, oid) && oid.OidText() == OID_SIGNED_DATA;
}

// The signer's certificate by issuer and serial number; else the first.
const CertificateIdentity* SignerCertificate(const Signature& s) {
    for (const CertificateIdentity& c : s.certificates)
        if (c.issuer.SameBytes(s.signerIssuer) && c.serial.SameBytes(s.signerSerial)) return &c;
    return s.certificates.empty() ? nullptr : &s.certificates[0];
}

// The Authenticode digest covers the whole file but for the checksum, the
// security directory entry and the certificate table; each piece starts
// no earlier than the one before ended, so that they stay in order.
std::vector<ByteRange> HashedRanges(const PeImage& image, uint64_t fileSize,
                                    ByteRange certificates) {
    uint64_t checksum = image.checkSumOffset,
             entry = image.directoriesOffset + SECURITY_ENTRY_OFFSET;
    const ByteRange pieces[] = {{0, checksum},
                                {checksum + CHECKSUM_SIZE, entry},
                                {entry + sizeof(pe::DataDirectory), certificates.from},
                                {certificates.to, fileSize}};
    std::vector<ByteRange> ranges;
    uint64_t reached = 0;
    for (ByteRange piece : pieces) {
        piece = {std::max(piece.from, reached), std::min(piece.to, fileSize)};
        if (piece.from >= piece.to) continue;
        ranges.push_back(piece);
        reached = piece.to;
    }
    return ranges;
}

// The signer's and its issuer's common names, empty where not given.
void SignerNames(TextPolicy texts, const Signature& s, std::string& signer, std::string& issuer) {
    if (const CertificateIdentity* certificate = SignerCertificate(s)) {
        signer = CommonName(texts, certificate->subject);
        issuer = CommonName(texts, certificate->issuer);
    }
}

// The signature line, or the digest to check and the line around its
// verdict, which the pass that reads the whole file gives.
void ReportSignedData(const PeImage& image, uint64_t fileSize, const std::vector<uint8_t>& pkcs7,
                      ByteRange certificates, Report& report) {
    Signature s;
    if (!ReadSignedData(Der(pkcs7.data(), pkcs7.size()), s)) {
        report.Problem("Authenticode signature damaged: its signed data cannot be read");
        report.Add(LineKind::Signature, "Authenticode, damaged");
        return;
    }
    std::string signer, issuer, start = "Authenticode", end = ", chain not checked";
    if (s.nested) end += ", nested signature";
    SignerNames(report.texts, s, signer, issuer);
    if (!s.digestKind) {
        std::string tail =
            ", digest algorithm " + Printable(report.texts, s.digestOid, 24) + " not checked" + end;
        report.Add(LineKind::Signature,
                   SignerLine(report.texts, start, signer, issuer, tail,
                              MAX_LINE_LENGTH - LabelWidth(LineKind::Signature)));
        return;
    }
    report.digest = DigestCheck{s.digestKind->algorithm,
                                {s.digest.Data(), s.digest.Data() + s.digest.Size()},
                                HashedRanges(image, fileSize, certificates),
                                start + " " + s.digestKind->name,
                                signer,
                                issuer,
                                end};
}

}  // namespace

void ReportSignature(Reader& file, const PeImage& image, Report& report) {
    PeDirectory directory = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_SECURITY);
    if (directory.virtualAddress == 0 || directory.size == 0 || image.checkSumOffset == 0) return;
    uint64_t start = directory.virtualAddress, end = start + directory.size;
    pe::WinCertificate header;
    // A signature is claimed only where a PKCS#7 structure begins; an entry
    // that points at anything else is a problem, not a signature.
    bool read = file.Read(start, header);
    uint32_t length = header.length.Value();
    if (!read || header.certificateType.Value() != pe::WIN_CERT_TYPE_PKCS_SIGNED_DATA ||
        length < sizeof header || !StartsSignedData(file, start + sizeof header)) {
        report.Problem("security directory entry (offset " + Hex(start) + ", " +
                       Plural(directory.size, "byte") + ") points at no certificate table");
        return;
    }
    if (end > file.Size()) {
        report.Problem("certificate table cut short");
        report.Add(LineKind::Signature, "Authenticode, certificate table cut short");
        return;
    }
    if (length > directory.size) {
        report.Problem("certificate table entry claims " + Plural(length, "byte") +
                       " in a table of " + std::to_string(directory.size));
        report.Add(LineKind::Signature, "Authenticode, damaged certificate table");
        return;
    }
    std::vector<uint8_t> pkcs7 = file.Block(
        start + sizeof header, std::min<size_t>(length - sizeof header, CERTIFICATE_READ_LIMIT));
    ReportSignedData(image, file.Size(), pkcs7, {start, end}, report);
}

}  // namespace qvrc
