// Windows security catalogs (.cat): PKCS#7 signed data whose content is a
// certificate trust list; named with how many members (files or hashes) it
// lists and when it was made, and who signed it (the signature itself is
// not checked). A catalog may be megabytes long, so its DER
// is walked element by element through the reader rather than read whole.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/shared/der.h"
#include "formats/windows_data/pkcs7_signer.h"
#include "formats/windows_data/windows_data.h"
#include "report/line_kinds.h"

namespace qvrc {
namespace {

constexpr uint64_t SIGNER_READ_LIMIT = 1 << 20;
// The contents of the two object identifiers that make a catalog.
const char OID_SIGNED_DATA[] = "\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02";  // 1.2.840.113549.1.7.2
const char OID_CTL[] = "\x2B\x06\x01\x04\x01\x82\x37\x0A\x01";          // 1.3.6.1.4.1.311.10.1
constexpr size_t OID_SIZE = 9;
constexpr uint64_t MEMBER_COUNT_LIMIT = 1 << 20;  // counted up to here, then "more than"

// One DER element's header at `at`, its contents checked to lie inside
// the element that encloses it (`end`). One that runs past the end of the
// file is cut there, and the file marked as cut short.
struct Element {
    uint8_t tag = 0;
    uint64_t contents = 0, end = 0;
};

struct Walk {
    Reader& file;
    bool cut = false;
};

bool ReadElement(Walk& walk, uint64_t at, uint64_t end, Element& e) {
    Reader& file = walk.file;
    if (at + 2 > end) return false;
    e.tag = file.U8(at);
    uint64_t length = file.U8(at + 1), header = 2;
    if (length & 0x80) {
        uint64_t bytes = length & 0x7F;
        if (bytes == 0 || bytes > 4 || at + 2 + bytes > end) return false;  // no indefinite lengths
        length = 0;
        for (uint64_t i = 0; i < bytes; ++i) length = length << 8 | file.U8(at + 2 + i);
        header += bytes;
    }
    e.contents = at + header, e.end = e.contents + length;
    if (e.end > end && end == file.Size()) e.end = end, walk.cut = true;
    return e.end <= end;
}

// The element at `at` if it has `tag`; `at` moved past it.
bool Take(Walk& walk, uint64_t& at, uint64_t end, uint8_t tag, Element& e) {
    if (!ReadElement(walk, at, end, e) || e.tag != tag) return false;
    at = e.end;
    return true;
}

bool IsOid(Walk& walk, const Element& e, const char* oid) {
    return e.end - e.contents == OID_SIZE && walk.file.Matches(e.contents, oid, OID_SIZE);
}

// YYMMDDHHMMSSZ or YYYYMMDDHHMMSSZ as "YYYY-MM-DD HH:MM:SS UTC".
std::string TimeText(Reader& file, const Element& e) {
    std::string t = TextBeforeNul(file, e.contents, static_cast<size_t>(e.end - e.contents));
    if (e.tag == DER_UTC_TIME && t.size() == 13) t = (t[0] < '5' ? "20" : "19") + t;
    if (t.size() != 15 || t.back() != 'Z') return "";
    for (size_t i = 0; i < 14; ++i)
        if (t[i] < '0' || t[i] > '9') return "";
    return t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2) + " " + t.substr(8, 2) +
           ":" + t.substr(10, 2) + ":" + t.substr(12, 2) + " UTC";
}

struct TrustList {
    uint64_t members = 0;
    bool complete = true;  // every member counted
    bool damaged = false;
    std::string made;
};

// The trust list: usage, optional identifier and sequence number, this
// update, optional next update, the subjects' algorithm, the subjects.
bool ReadTrustList(Walk& walk, uint64_t at, uint64_t end, TrustList& list) {
    Element e;
    if (!Take(walk, at, end, DER_SEQUENCE, e)) return false;
    Take(walk, at, end, DER_OCTET_STRING, e);  // the list's identifier
    Take(walk, at, end, DER_INTEGER, e);       // its sequence number
    if (!ReadElement(walk, at, end, e)) return false;
    if (e.tag == DER_UTC_TIME || e.tag == DER_GENERALIZED_TIME) {
        list.made = TimeText(walk.file, e);
        at = e.end;
    }
    if (!Take(walk, at, end, DER_UTC_TIME, e)) Take(walk, at, end, DER_GENERALIZED_TIME, e);
    if (!Take(walk, at, end, DER_SEQUENCE, e)) return false;
    Element subjects;
    if (!Take(walk, at, end, DER_SEQUENCE, subjects)) return true;  // a list of no members
    for (uint64_t p = subjects.contents; p < subjects.end; p = e.end, ++list.members) {
        if (list.members == MEMBER_COUNT_LIMIT) return list.complete = false, true;
        if (!ReadElement(walk, p, subjects.end, e)) return list.damaged = true, true;
    }
    return true;
}

// Where the parts of the signed data lie: the encapsulated content, and
// the certificates and signer infos behind it.
struct SignedParts {
    uint64_t content = 0, contentEnd = 0;
    uint64_t rest = 0, end = 0;
};

// Down to the encapsulated content: ContentInfo, [0], SignedData's
// version and digest algorithms, then its content type and [0] content.
bool FindTrustList(Walk& walk, SignedParts& parts) {
    Element e, oid;
    uint64_t at = 0, end = walk.file.Size();
    if (!Take(walk, at, end, DER_SEQUENCE, e)) return false;
    at = e.contents, end = e.end;
    if (!Take(walk, at, end, DER_OID, oid) || !IsOid(walk, oid, OID_SIGNED_DATA) ||
        !Take(walk, at, end, DER_CONTEXT_0, e))
        return false;
    at = e.contents, end = e.end;
    if (!Take(walk, at, end, DER_SEQUENCE, e)) return false;
    at = e.contents, end = e.end;
    if (!Take(walk, at, end, DER_INTEGER, e) || !Take(walk, at, end, DER_SET, e) ||
        !Take(walk, at, end, DER_SEQUENCE, e))
        return false;
    parts.rest = at, parts.end = end;
    at = e.contents, end = e.end;
    if (!Take(walk, at, end, DER_OID, oid) || !IsOid(walk, oid, OID_CTL) ||
        !Take(walk, at, end, DER_CONTEXT_0, e))
        return false;
    parts.content = e.contents, parts.contentEnd = e.end;
    return true;
}

// The certificates ([0]) and the signer infos (a set) behind the content,
// read whole for the DER reader; certificate sets are small.
void ReportSigner(Walk& walk, const SignedParts& parts, Report& report) {
    Element certificates, signers;
    uint64_t at = parts.rest;
    if (!Take(walk, at, parts.end, DER_CONTEXT_0, certificates)) return;
    Take(walk, at, parts.end, DER_CONTEXT_1, signers);  // revocation lists
    if (!Take(walk, at, parts.end, DER_SET, signers)) return;
    if (certificates.end - certificates.contents > SIGNER_READ_LIMIT ||
        signers.end - signers.contents > SIGNER_READ_LIMIT)
        return;
    std::vector<uint8_t> certificateBytes =
        walk.file.Block(certificates.contents, certificates.end - certificates.contents);
    std::vector<uint8_t> signerBytes =
        walk.file.Block(signers.contents, signers.end - signers.contents);
    SignerNames names =
        FindSigner(report.texts, Der(certificateBytes.data(), certificateBytes.size()),
                   Der(signerBytes.data(), signerBytes.size()));
    if (names.signer.empty()) return;
    report.Add(LineKind::Signature,
               SignerLine(report.texts, "PKCS#7", names.signer, names.issuer, ", not checked",
                          MAX_LINE_LENGTH - LabelWidth(LineKind::Signature)));
}

}  // namespace

bool IdentifySecurityCatalog(Reader& file, Report& report) {
    SignedParts parts;
    Walk walk{file};
    if (file.U8(0) != DER_SEQUENCE || !FindTrustList(walk, parts)) return false;
    TrustList list;
    Element ctl;
    bool read = ReadElement(walk, parts.content, parts.contentEnd, ctl);
    // PKCS#7 holds the list itself; CMS wraps it in an octet string.
    if (read && ctl.tag == DER_OCTET_STRING) read = ReadElement(walk, ctl.contents, ctl.end, ctl);
    read = read && ctl.tag == DER_SEQUENCE && ReadTrustList(walk, ctl.contents, ctl.end, list);
    std::string line = "Windows security catalog (.cat, signed certificate trust list)";
    if (read && !list.damaged)
        line +=
            ", " + std::string(list.complete ? "" : "more than ") + Plural(list.members, "member");
    if (!list.made.empty()) line += ", made " + list.made;
    report.Add(LineKind::Format, line);
    ReportSigner(walk, parts, report);
    if (walk.cut) report.Problem("catalog is cut short: its DER runs past the end of the file");
    if (!read)
        report.Problem("catalog's certificate trust list cannot be read");
    else if (list.damaged)
        report.Problem("catalog's member list breaks off after " + Plural(list.members, "member"));
    return true;
}

}  // namespace qvrc
