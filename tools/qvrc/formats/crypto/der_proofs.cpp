// Certificates and signed data found inside another file: a DER element
// whose every length is in its shortest form and whose parts fill their
// enclosures exactly, and that reads as the kind it claims to be.
#include <vector>

#include "fields/fields.h"
#include "formats/crypto/crypto.h"
#include "formats/crypto/crypto_names.h"
#include "formats/crypto/der_objects.h"

namespace qvrc {
namespace {

constexpr uint8_t DER_LONG_FORM = 0x80;
constexpr size_t DER_LENGTH_BYTES_MAX = 3;  // sixteen MiB: more is no certificate or signature
constexpr size_t DER_NESTING_CHECKED = 8;

// The header of the element at `at` of `data`: false unless its length
// is in DER's shortest form.
bool DerHeader(const uint8_t* data, size_t size, size_t at, size_t& header, size_t& length) {
    if (at + 2 > size) return false;
    length = data[at + 1], header = 2;
    if (!(length & DER_LONG_FORM)) return true;
    size_t bytes = length & ~DER_LONG_FORM;
    if (bytes == 0 || bytes > DER_LENGTH_BYTES_MAX || at + 2 + bytes > size || data[at + 2] == 0)
        return false;
    length = 0;
    for (size_t i = 0; i < bytes; ++i) length = length << 8 | data[at + 2 + i];
    header += bytes;
    return length >= DER_LONG_FORM;
}

// Every element from `begin` to `end`, and inside every constructed one
// down to `depth` levels, in the shortest form and filling its enclosure.
bool Fills(const uint8_t* data, size_t begin, size_t end, size_t depth) {
    constexpr uint8_t CONSTRUCTED = 0x20;
    for (size_t at = begin; at < end;) {
        size_t header = 0, length = 0;
        if (!DerHeader(data, end, at, header, length) || length > end - at - header) return false;
        if ((data[at] & CONSTRUCTED) && depth > 0 &&
            !Fills(data, at + header, at + header + length, depth - 1))
            return false;
        at += header + length;
    }
    return true;
}

// The whole DER element of `tag` the object starts with, its bytes read.
bool ReadElement(Reader& object, uint8_t tag, std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> head = object.Block(0, 2 + DER_LENGTH_BYTES_MAX);
    size_t header = 0, length = 0;
    if (head.empty() || head[0] != tag || !DerHeader(head.data(), head.size(), 0, header, length) ||
        !object.Has(0, header + length))
        return false;
    bytes = object.Block(0, header + length);
    return Fills(bytes.data(), 0, bytes.size(), DER_NESTING_CHECKED);
}

}  // namespace

bool ProveCertificate(Reader& object, const ProofContext&, ObjectProof& proof) {
    std::vector<uint8_t> bytes;
    if (!ReadElement(object, DER_SEQUENCE, bytes)) return false;
    Der whole(bytes.data(), bytes.size()), outer, tbs, algorithm, signature;
    if (!whole.Take(DER_SEQUENCE, outer) || !outer.Take(DER_SEQUENCE, tbs) ||
        !outer.Take(DER_SEQUENCE, algorithm) || !outer.Take(DER_BIT_STRING, signature) ||
        !outer.Empty())
        return false;
    std::string subject = CertificateSubject(TextPolicy::Cut, Der(bytes.data(), bytes.size()));
    if (subject.empty()) return false;
    proof = {"X.509 certificate", Quoted(subject), true, bytes.size(), false};
    return true;
}

bool ProvePkcs7(Reader& object, const ProofContext&, ObjectProof& proof) {
    std::vector<uint8_t> bytes;
    if (!ReadElement(object, DER_SEQUENCE, bytes)) return false;
    Der whole(bytes.data(), bytes.size()), info, oid, box, signedData;
    if (!whole.Take(DER_SEQUENCE, info) || !info.Take(DER_OID, oid) ||
        !info.Take(DER_CONTEXT_0, box) || !info.Empty() || !box.Take(DER_SEQUENCE, signedData) ||
        !box.Empty())
        return false;
    Report scratch;
    if (DescribePkcs7(Der(bytes.data(), bytes.size()), scratch).empty()) return false;
    proof = {"PKCS #7 signed data", "", true, bytes.size(), false};
    return true;
}

}  // namespace qvrc
