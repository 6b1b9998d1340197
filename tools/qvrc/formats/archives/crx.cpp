// Browser extensions (CRX): a signed header before a ZIP archive, whose
// offsets count from its own start. Version 2 holds the key and signature
// as they are; version 3 a protocol-buffer header of proofs and the
// extension's id.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/archives/archives.h"
#include "formats/archives/zip.h"
#include "read/layout.h"
#include "read/varint.h"

namespace qvrc {
namespace {

constexpr char CRX_MAGIC[] = "Cr24";
constexpr char ZIP_LOCAL[] = "PK\x03\x04";
struct CrxHeader {
    char magic[4];
    Le32 version;
};
struct Crx2Header {  // the key and the signature follow, then the ZIP
    CrxHeader header;
    Le32 keyLength, signatureLength;
};
struct Crx3Header {  // the protocol-buffer header follows, then the ZIP
    CrxHeader header;
    Le32 headerLength;
};
static_assert(sizeof(CrxHeader) == 8 && sizeof(Crx2Header) == 16 && sizeof(Crx3Header) == 12);
constexpr uint32_t CRX_HEADER_LIMIT = 1 << 20;  // keys and proofs take a few KiB

// The CrxFileHeader's fields: RSA and ECDSA proofs (each a key and a
// signature), and the signed data whose first field is the 16-byte id.
constexpr uint64_t FIELD_RSA_PROOF = 2, FIELD_ECDSA_PROOF = 3, FIELD_SIGNED_DATA = 10000;
constexpr uint64_t FIELD_CRX_ID = 1;
constexpr uint64_t WIRE_VARINT = 0, WIRE_BYTES = 2;
constexpr size_t CRX_ID_BYTES = 16;

struct Crx3Fields {
    uint64_t rsaProofs = 0, ecdsaProofs = 0;
    std::string id;  // as the browser shows it: each half-byte a letter from 'a'
};

// One field of a protocol buffer: its number, and its bytes when it holds
// some; false when the key or length runs out of `data`.
bool NextField(std::string_view data, size_t& at, uint64_t& number, std::string_view& bytes) {
    uint64_t key = 0, value = 0;
    if (!DecodeVarint(data, at, key) || !DecodeVarint(data, at, value)) return false;
    number = key >> 3;
    bytes = {};
    if ((key & 7) == WIRE_VARINT) return true;
    if ((key & 7) != WIRE_BYTES || value > data.size() - at) return false;
    bytes = data.substr(at, static_cast<size_t>(value));
    at += static_cast<size_t>(value);
    return true;
}

std::string IdText(std::string_view id) {
    std::string text;
    for (char c : id) {
        uint8_t byte = static_cast<uint8_t>(c);
        text += static_cast<char>('a' + (byte >> 4));
        text += static_cast<char>('a' + (byte & 0x0F));
    }
    return text;
}

// False when the header is not a whole protocol buffer.
bool ReadCrx3Fields(std::string_view data, Crx3Fields& fields) {
    uint64_t number = 0;
    std::string_view bytes;
    for (size_t at = 0; at < data.size();) {
        if (!NextField(data, at, number, bytes)) return false;
        fields.rsaProofs += number == FIELD_RSA_PROOF;
        fields.ecdsaProofs += number == FIELD_ECDSA_PROOF;
        if (number != FIELD_SIGNED_DATA) continue;
        for (size_t inner = 0; inner < bytes.size();) {
            std::string_view id;
            if (!NextField(bytes, inner, number, id)) return false;
            if (number == FIELD_CRX_ID && id.size() == CRX_ID_BYTES) fields.id = IdText(id);
        }
    }
    return true;
}

std::string Crx3Detail(const Crx3Fields& fields) {
    std::string detail = fields.id.empty() ? "" : "extension id " + fields.id + ", ";
    detail += Plural(fields.rsaProofs, "RSA proof");
    if (fields.ecdsaProofs) detail += ", " + Plural(fields.ecdsaProofs, "ECDSA proof");
    return detail;
}

}  // namespace

bool IdentifyCrx(Reader& file, Report& report) {
    CrxHeader header;
    if (!file.Read(0, header) || !HasSignature(header.magic, CRX_MAGIC)) return false;
    uint32_t version = header.version.Value();
    uint64_t zip = 0;
    std::string detail;
    if (Crx2Header v2; version == 2 && file.Read(0, v2)) {
        zip = sizeof v2 + uint64_t(v2.keyLength.Value()) + v2.signatureLength.Value();
        detail = "key of " + Plural(v2.keyLength.Value(), "byte") + ", signature of " +
                 Plural(v2.signatureLength.Value(), "byte");
    } else if (Crx3Header v3; version == 3 && file.Read(0, v3)) {
        uint32_t length = v3.headerLength.Value();
        std::vector<uint8_t> bytes = file.Block(sizeof v3, length);
        Crx3Fields fields;
        std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (length > CRX_HEADER_LIMIT || bytes.size() != length || !ReadCrx3Fields(data, fields))
            return false;
        zip = sizeof v3 + uint64_t(length);
        detail = Crx3Detail(fields);
    } else {
        return false;
    }
    // The archive right behind the header is the second sign.
    if (!file.Matches(zip, ZIP_LOCAL)) return false;
    ZipContents contents = ReadZip(file, zip, report);
    report.Add(LineKind::Format,
               "Chrome extension (CRX" + std::to_string(version) + "), " + contents.line);
    report.Add(LineKind::Detail, detail + ", archive at " + Hex(zip));
    report.compressedAs = "ZIP data";
    return true;
}

}  // namespace qvrc
