// Hangul word processor documents, version 5 (Hancom's published HWP 5.0
// format): a compound file whose "FileHeader" stream starts with the
// signature, the version and the document's properties, and whose
// "\x05HwpSummaryInformation" stream is a property set in the form of the
// OLE summary information (title 2, author 4).
#include "formats/documents/hwp.h"

#include <cstring>

#include "fields/fields.h"
#include "fields/text_encoding.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char HWP_SIGNATURE[] = "HWP Document File";  // NUL-padded to 32 bytes
constexpr char HEADER_STREAM[] = "FileHeader";
constexpr char SUMMARY_STREAM[] = "\x05HwpSummaryInformation";
constexpr size_t SUMMARY_LIMIT = 16 * 1024;
constexpr size_t NAME_LIMIT = 60;

struct HwpFileHeader {
    char signature[32];
    Le32 version;     // major, minor, build, revision from the high byte down
    Le32 properties;  // the flags below
};
static_assert(sizeof(HwpFileHeader) == 40);

constexpr uint32_t HWP_COMPRESSED = 1 << 0, HWP_PASSWORD = 1 << 1, HWP_DISTRIBUTION = 1 << 2,
                   HWP_DRM = 1 << 4;

// A property set stream: its header, then the first set's identifier and
// offset; the set holds its size, its count of properties and their
// (identifier, offset) pairs, offsets from the set's start.
struct PropertySetStream {
    Le16 byteOrder, version;
    Le32 system;
    uint8_t classId[16];
    Le32 sets;
    uint8_t formatId[16];
    Le32 offset;
};
static_assert(sizeof(PropertySetStream) == 48);

struct PropertySetHeader {
    Le32 size, properties;
};

struct PropertyEntry {
    Le32 id, offset;
};

constexpr uint16_t LITTLE_ENDIAN_MARK = 0xFFFE;
constexpr uint32_t TITLE = 2, AUTHOR = 4;
constexpr uint16_t STRING_8BIT = 0x1E, STRING_UTF16 = 0x1F;  // VT_LPSTR, VT_LPWSTR
constexpr uint32_t PROPERTY_LIMIT = 256;

uint32_t U32At(const std::string& bytes, size_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) return 0;
    uint32_t value = 0;
    for (size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A string property's text, shown; "" for any other type.
std::string PropertyText(TextPolicy texts, const std::string& set, uint32_t at) {
    uint32_t type = U32At(set, at) & 0xFFFF, count = U32At(set, at + 4);
    bool wide = type == STRING_UTF16;
    if ((type != STRING_8BIT && !wide) || at + 8 > set.size()) return "";
    uint64_t bytes = uint64_t(count) * (wide ? 2 : 1);
    if (bytes > set.size() - at - 8) return "";
    std::string value = set.substr(at + 8, static_cast<size_t>(bytes));
    size_t end = 0;  // up to the NUL
    while (end + (wide ? 1 : 0) < value.size() &&
           (value[end] != 0 || (wide && value[end + 1] != 0)))
        end += wide ? 2 : 1;
    value.resize(end);
    return FileText(texts, Trimmed(value), wide ? TextCoding::Utf16Le : TextCoding::Ascii,
                    NAME_LIMIT);
}

void SummaryLines(CompoundFile& compound, Report& report) {
    DirectoryEntry entry;
    if (!compound.FindStream(SUMMARY_STREAM, entry)) return;
    std::string stream = compound.Stream(entry, SUMMARY_LIMIT);
    PropertySetStream head;
    if (stream.size() < sizeof head) return;
    std::memcpy(&head, stream.data(), sizeof head);
    uint32_t offset = head.offset.Value();
    if (head.byteOrder.Value() != LITTLE_ENDIAN_MARK || head.sets.Value() == 0 ||
        offset > stream.size())
        return;
    std::string set = stream.substr(offset);
    uint32_t count = U32At(set, offsetof(PropertySetHeader, properties));
    std::string title, author;
    for (uint32_t i = 0; i < count && i < PROPERTY_LIMIT; ++i) {
        size_t at = sizeof(PropertySetHeader) + i * sizeof(PropertyEntry);
        if (at + sizeof(PropertyEntry) > set.size()) break;
        uint32_t id = U32At(set, at), where = U32At(set, at + 4);
        if (id == TITLE) title = PropertyText(report.texts, set, where);
        if (id == AUTHOR) author = PropertyText(report.texts, set, where);
    }
    if (!title.empty()) report.Add(LineKind::Title, Quoted(title));
    if (!author.empty()) report.Add(LineKind::Author, Quoted(author));
}

}  // namespace

std::string HwpDocument(CompoundFile& compound, Report& report) {
    DirectoryEntry entry;
    if (!compound.FindStream(HEADER_STREAM, entry)) return "";
    std::string stream = compound.Stream(entry, sizeof(HwpFileHeader));
    HwpFileHeader header;
    if (stream.size() < sizeof header) return "";
    std::memcpy(&header, stream.data(), sizeof header);
    if (std::memcmp(header.signature, HWP_SIGNATURE, sizeof HWP_SIGNATURE) != 0) return "";
    uint32_t version = header.version.Value(), flags = header.properties.Value();
    std::string line = "Hangul word processor document (HWP), version " +
                       std::to_string(version >> 24) + "." + std::to_string(version >> 16 & 0xFF) +
                       "." + std::to_string(version >> 8 & 0xFF) + "." +
                       std::to_string(version & 0xFF);
    if (flags & HWP_COMPRESSED) line += ", compressed";
    if (flags & HWP_PASSWORD) line += ", password-protected";
    if (flags & HWP_DISTRIBUTION) line += ", a distribution document (read-only)";
    if (flags & HWP_DRM) line += ", DRM-protected";
    SummaryLines(compound, report);
    return line;
}

}  // namespace qvrc
