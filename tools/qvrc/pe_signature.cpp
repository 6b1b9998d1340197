// Authenticode: the PKCS#7 signed data in the security directory. Who
// signed (the signer's and its issuer's common names), with which digest,
// and whether the file's Authenticode digest is still the signed one. The
// signature over that digest and the certificate chain are not checked.
#include <algorithm>
#include <vector>

#include "der.h"
#include "digest.h"
#include "pe_detections.h"

namespace qvrc {
namespace {

constexpr size_t CERTIFICATE_READ_LIMIT = 1 << 20;
constexpr uint64_t DIGEST_FILE_LIMIT = uint64_t(1) << 30;  // larger files are not hashed
constexpr size_t HASH_BLOCK = 1 << 20;
constexpr size_t NAME_LIMIT = 32;
// The prefix "signature: " is 11 characters long, which leaves 109 of a 120-character line.
constexpr size_t LINE_ROOM = 120 - 11;  // behind "signature: "
constexpr size_t NAME_FRAME = 18;       // ' by ""' and ' (issuer "")'

constexpr uint32_t SECURITY_ENTRY_OFFSET = pe::IMAGE_DIRECTORY_ENTRY_SECURITY * sizeof(pe::DataDirectory);

const char OID_SIGNED_DATA[] = "1.2.840.113549.1.7.2";
const char OID_SPC_INDIRECT_DATA[] = "1.3.6.1.4.1.311.2.1.4";
const char OID_COMMON_NAME[] = "2.5.4.3";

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

struct Certificate {
    Der serial, issuer, subject;  // issuer and subject: whole Name elements
};

// digestKind stays null for an algorithm that DIGESTS does not list, and digestOid then still
// names it in the report. The signer fields and the certificates may stay unset even when
// ReadSignedData succeeds.
struct Signature {
    const DigestKind* digestKind = nullptr;
    std::string digestOid;
    Der digest;
    std::vector<Certificate> certificates;
    Der signerIssuer, signerSerial;
};

// The common name in a Name (a sequence of sets of type-and-value pairs).
std::string CommonName(Der name) {
    Der inner, set, pair, oid, value;
    uint8_t tag;
    if (!name.Take(DER_SEQUENCE, inner)) return "";
    // Each Take moves past the element it reads, so the nested loops visit every pair until the
    // first common name turns up.
    while (inner.Take(DER_SET, set)) {
        while (set.Take(DER_SEQUENCE, pair)) {
            // Next accepts any tag, because a common name may be stored in one of several string
            // types.
            if (pair.Take(DER_OID, oid) && oid.OidText() == OID_COMMON_NAME && pair.Next(tag, value))
                return Printable(std::string(value.Data(), value.Data() + value.Size()), NAME_LIMIT);
        }
    }
    return "";
}

// Fields are taken in the fixed order of an X.509 certificate: serial, algorithm (skipped),
// issuer, validity (skipped), subject. Reordering the calls would read the wrong elements.
bool ReadCertificate(Der element, Certificate& certificate) {
    Der cert, tbs, issuerInner, subjectInner;
    uint8_t tag;
    if (!element.Take(DER_SEQUENCE, cert) || !cert.Take(DER_SEQUENCE, tbs)) return false;
    // The version is optional and missing from version 1 certificates, so the tag is checked
    // before anything is skipped.
    if (tbs.Peek(tag) && tag == DER_CONTEXT_0) tbs.Skip();  // version
    return tbs.Take(DER_INTEGER, certificate.serial) && tbs.Skip() &&
           tbs.Next(tag, issuerInner, &certificate.issuer) && tbs.Skip() &&
           tbs.Next(tag, subjectInner, &certificate.subject);
}

// The signed content: an SpcIndirectDataContent whose DigestInfo holds
// the file's Authenticode digest.
bool ReadIndirectData(Der& signedData, Signature& s) {
    // signedData is passed by reference: taking the content from it leaves the caller placed at
    // the certificates that follow.
    Der content, oid, explicit0, spc, digestInfo, algorithm, algorithmOid;
    // The element skipped inside spc describes the kind of file; the DigestInfo with algorithm and
    // digest comes after it.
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

// Only the path down to the signed digest is required. Certificates and signer are read as far as
// they go, and a failure there still returns true.
bool ReadSignedData(Der pkcs7, Signature& s) {
    Der content, oid, explicit0, signedData, certificates, element, signers, signer, sid;
    uint8_t tag;
    // The two skips pass the version and the set of digest algorithms that precede the content.
    if (!pkcs7.Take(DER_SEQUENCE, content) || !content.Take(DER_OID, oid) ||
        oid.OidText() != OID_SIGNED_DATA || !content.Take(DER_CONTEXT_0, explicit0) ||
        !explicit0.Take(DER_SEQUENCE, signedData) || !signedData.Skip() || !signedData.Skip() ||
        !ReadIndirectData(signedData, s))
        return false;
    if (signedData.Take(DER_CONTEXT_0, certificates)) {
        Der inner;
        while (certificates.Next(tag, inner, &element)) {
            Certificate certificate;
            // An element that does not parse as a certificate is passed over, so the rest stay
            // usable.
            if (ReadCertificate(element, certificate)) s.certificates.push_back(certificate);
        }
    }
    if (signedData.Peek(tag) && tag == DER_CONTEXT_1) signedData.Skip();  // revocation lists
    Der issuerInner;
    // Looks at the first signer only. Its version is skipped, then the issuer and serial number
    // that identify its certificate are taken.
    if (signedData.Take(DER_SET, signers) && signers.Take(DER_SEQUENCE, signer) && signer.Skip() &&
        signer.Take(DER_SEQUENCE, sid) && sid.Next(tag, issuerInner, &s.signerIssuer))
        sid.Take(DER_INTEGER, s.signerSerial);
    return true;
}

std::string Shortened(const std::string& name, size_t size) {
    // The dots count toward the size: 13 characters cut to 10 keep the first 7. The test size > 3
    // keeps the unsigned subtraction from wrapping.
    return name.size() <= size ? name : name.substr(0, size > 3 ? size - 3 : 0) + "...";
}

// The signer's and issuer's names cut, the longer first, to fit in `room`.
void FitNames(std::string& signer, std::string& issuer, size_t room) {
    if (signer.size() + issuer.size() <= room) return;
    // A name within its half stays whole and leaves the rest to the other. With room 40, a signer
    // of 15 and an issuer of 32, the issuer gets 25.
    size_t half = room / 2;
    if (signer.size() <= half) {
        issuer = Shortened(issuer, room - signer.size());
    } else if (issuer.size() <= half) {
        signer = Shortened(signer, room - issuer.size());
    } else {
        signer = Shortened(signer, half);
        // Using room - half gives the odd character to the issuer: room 41 splits into 20 and 21.
        issuer = Shortened(issuer, room - half);
    }
}

// The signer's certificate by issuer and serial number; else the first.
const Certificate* SignerCertificate(const Signature& s) {
    // Serial numbers are unique only within one issuer, so both must match. The pointer leads into
    // s.certificates and is valid only while that vector is unchanged.
    for (const Certificate& c : s.certificates)
        if (c.issuer.SameBytes(s.signerIssuer) && c.serial.SameBytes(s.signerSerial)) return &c;
    return s.certificates.empty() ? nullptr : &s.certificates[0];
}

// Feeds the hasher in blocks of at most 1 MiB, so memory use does not grow with the file.
// Successive calls continue the same digest, and an empty range succeeds without adding anything.
bool HashRange(Reader& file, uint64_t from, uint64_t to, Hasher& hasher) {
    std::vector<uint8_t> block;
    for (uint64_t at = from; at < to; at += block.size()) {
        block.resize(static_cast<size_t>(std::min<uint64_t>(HASH_BLOCK, to - at)));
        if (!file.Bytes(at, block.data(), block.size())) return false;
        hasher.Update(block.data(), block.size());
    }
    return true;
}

// The Authenticode digest: the whole file but for the checksum, the
// security directory entry and the certificate table.
std::string DigestVerdict(Reader& file, const PeImage& image, const Signature& s,
                          uint64_t certStart, uint64_t certEnd) {
    if (!s.digestKind) return "digest algorithm " + Printable(s.digestOid, 24) + " not checked";
    if (file.Size() > DIGEST_FILE_LIMIT) return "digest not checked (file too large)";
    std::unique_ptr<Hasher> hasher = MakeHasher(s.digestKind->algorithm);
    if (!hasher) return "digest not checked (no hash functions)";
    uint64_t checksum = image.checkSumOffset, entry = image.directoriesOffset + SECURITY_ENTRY_OFFSET;
    // The ranges must be hashed in this order. With the checksum at 216, the entry at 280 and a
    // table from 4096 to the end at 5000, they are 0 to 216, 220 to 280 and 288 to 4096; the last
    // is empty and skipped. The parts left out change when a signature is added.
    const uint64_t cuts[][2] = {{0, checksum}, {checksum + 4, entry}, {entry + 8, certStart},
                                {certEnd, file.Size()}};
    for (const auto& cut : cuts)
        if (cut[0] < cut[1] && !HashRange(file, cut[0], cut[1], *hasher)) return "digest not checked";
    std::vector<uint8_t> digest = hasher->Finish();
    // The sizes are compared first, because std::equal reads as many bytes from the signed digest
    // as the computed one has.
    bool same = digest.size() == s.digest.Size() &&
                std::equal(digest.begin(), digest.end(), s.digest.Data());
    return same ? "digest matches" : "digest does not match";
}

std::string SignatureLine(Reader& file, const PeImage& image, const std::vector<uint8_t>& pkcs7,
                          uint64_t certStart, uint64_t certEnd, Report& report) {
    Signature s;
    if (!ReadSignedData(Der(pkcs7.data(), pkcs7.size()), s)) {
        report.Problem("Authenticode signature damaged: its signed data cannot be read");
        return "Authenticode, damaged";
    }
    std::string line = "Authenticode";
    if (s.digestKind) line += std::string(" ") + s.digestKind->name;
    // Built before the names, because its length decides how much room they get.
    std::string verdict = ", " + DigestVerdict(file, image, s, certStart, certEnd) + ", chain not checked";
    if (const Certificate* signer = SignerCertificate(s)) {
        std::string subject = CommonName(signer->subject), issuer = CommonName(signer->issuer);
        // For "Authenticode SHA-256" (20) and a matching digest (35) the names share 109 - 20 - 35
        // - 18 = 36 characters. The min keeps the subtraction from wrapping when the line is
        // already full.
        size_t room = LINE_ROOM - std::min(LINE_ROOM, line.size() + verdict.size() + NAME_FRAME);
        FitNames(subject, issuer, room);
        if (!subject.empty()) line += " by \"" + subject + "\"";
        if (!issuer.empty()) line += " (issuer \"" + issuer + "\")";
    }
    return line + verdict;
}

}  // namespace

// An unsigned image adds no line at all. Once a certificate table is declared, one signature line
// is added even if the table is damaged.
void ReportSignature(Reader& file, const PeImage& image, Report& report) {
    pe::DataDirectory directory = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_SECURITY);
    if (directory.virtualAddress == 0 || directory.size == 0 || image.checkSumOffset == 0) return;
    // Unlike in other directories, this address is a file offset and not an RVA, so no section
    // lookup is needed.
    uint64_t start = directory.virtualAddress, end = start + directory.size;
    pe::WinCertificate header;
    if (end > file.Size() || !ReadRecord(file, start, header)) {
        report.Problem("certificate table cut short");
        report.Add(LineKind::Signature, "signature: Authenticode, certificate table cut short");
        return;
    }
    // length includes the header itself, so a smaller value would make the subtraction below wrap.
    if (header.certificateType != pe::WIN_CERT_TYPE_PKCS_SIGNED_DATA || header.length < sizeof header ||
        header.length > directory.size) {
        report.Problem("certificate table entry damaged");
        report.Add(LineKind::Signature, "signature: damaged certificate table");
        return;
    }
    std::vector<uint8_t> pkcs7 =
        file.Block(start + sizeof header, std::min<size_t>(header.length - sizeof header, CERTIFICATE_READ_LIMIT));
    report.Add(LineKind::Signature, "signature: " + SignatureLine(file, image, pkcs7, start, end, report));
}

}  // namespace qvrc
