// Matroska and WebM media: the document type and its version, from the
// EBML header that starts the file.
#include <cstdint>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"

namespace qvrc {
namespace {

// Recognises a file by its four-byte EBML mark, then walks the header's elements to report a
// document type and version. IdentifyMatroska hands the first 256 bytes to ReadHeader, which calls
// ReadVint for each ID and size and fills an EbmlHeader. One offset runs through all these reads,
// so an ID must be read before its size, and the size before the content.
constexpr uint32_t EBML_HEADER_ID = 0x1A45DFA3;
constexpr uint32_t DOC_TYPE_ID = 0x4282, DOC_TYPE_VERSION_ID = 0x4287;
constexpr size_t EBML_HEADER_LIMIT = 256;

// An EBML variable-length integer: its length is told by the leading zero
// bits of its first byte. IDs keep the length marker, sizes drop it.
bool ReadVint(const std::vector<uint8_t>& bytes, size_t& at, uint64_t& value, bool keepMarker) {
    // A zero first byte has no marker bit, so the loop below would never end.
    if (at >= bytes.size() || bytes[at] == 0) return false;
    int length = 1;
    while (!(bytes[at] & (0x80 >> (length - 1)))) ++length;
    if (at + length > bytes.size()) return false;
    // 0x42 0x82 has length 2 and as an ID stays 0x4282; a size byte 0x84 drops its marker and
    // gives 4.
    value = keepMarker ? bytes[at] : bytes[at] & (0xFF >> length);
    for (int i = 1; i < length; ++i) value = value << 8 | bytes[at + i];
    at += length;
    return true;
}

struct EbmlHeader {
    std::string docType;
    uint64_t docTypeVersion = 0;
};

bool ReadHeader(const std::vector<uint8_t>& bytes, EbmlHeader& header) {
    size_t at = 0;
    uint64_t id = 0, size = 0;
    if (!ReadVint(bytes, at, id, true) || id != EBML_HEADER_ID || !ReadVint(bytes, at, size, false))
        return false;
    // Comparing with the bytes left, not adding first, keeps a huge size from wrapping; a longer
    // header is cut to the block.
    size_t end = size < bytes.size() - at ? at + static_cast<size_t>(size) : bytes.size();
    while (at < end) {
        if (!ReadVint(bytes, at, id, true) || !ReadVint(bytes, at, size, false) || size > end - at)
            return false;
        if (id == DOC_TYPE_ID) header.docType.assign(bytes.begin() + at, bytes.begin() + at + size);
        // Big-endian of any length: 01 00 gives 256.
        if (id == DOC_TYPE_VERSION_ID)
            for (size_t i = 0; i < size; ++i)
                header.docTypeVersion = header.docTypeVersion << 8 | bytes[at + i];
        at += static_cast<size_t>(size);
    }
    return !header.docType.empty();
}

}  // namespace

bool IdentifyMatroska(Reader& file, Report& report) {
    if (!file.Matches(0, "\x1A\x45\xDF\xA3")) return false;
    EbmlHeader header;
    // The mark has already matched, so a failed header is still identified, with a problem.
    if (!ReadHeader(file.Block(0, EBML_HEADER_LIMIT), header)) {
        report.Add(LineKind::Format, "EBML data");
        report.Problem("EBML header without a document type");
        return true;
    }
    // Cuts NUL padding, which would defeat the comparisons below.
    std::string type = header.docType.substr(0, header.docType.find('\0'));
    std::string name =
        type == "matroska" ? "Matroska media"
        : type == "webm"   ? "WebM media"
                         : "EBML data, document type " + Quoted(Printable(report.texts, type, 20));
    // Version 0, also the value when no element gave one, is left out.
    report.Add(
        LineKind::Format,
        name + (header.docTypeVersion ? ", version " + std::to_string(header.docTypeVersion) : ""));
    report.compressedAs = "Matroska data";  // coded audio and video
    return true;
}

}  // namespace qvrc
