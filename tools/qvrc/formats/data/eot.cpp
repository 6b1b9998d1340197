// Embedded OpenType (EOT): a web font, its names in a header of its own
// before the font data, which may be compressed or obscured; the pages
// that may use it named by its root strings.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/data/data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Every number is little-endian; the names follow the fixed part, each a
// padding word, a length in bytes and UTF-16LE text.
struct EotHeader {
    Le32 eotSize, fontDataSize, version, flags;
    uint8_t panose[10], charset, italic;
    Le32 weight;
    Le16 fsType, magic;
    Le32 unicodeRange[4], codePageRange[2], checksumAdjustment, reserved[4];
};
static_assert(offsetof(EotHeader, magic) == 34 && sizeof(EotHeader) == 80);
struct EotName {
    Le16 padding, size;
};
static_assert(sizeof(EotName) == 4);
constexpr uint16_t EOT_MAGIC = 0x504C;
constexpr uint32_t EOT_VERSION_1 = 0x00010000, EOT_VERSION_2_1 = 0x00020001,
                   EOT_VERSION_2_2 = 0x00020002;
constexpr uint32_t EOT_COMPRESSED = 0x4, EOT_XOR_OBSCURED = 0x10000000;
constexpr uint16_t EOT_NAME_LIMIT = 1024;

std::string VersionText(uint32_t version) {
    return version == EOT_VERSION_1 ? "1.0" : version == EOT_VERSION_2_1 ? "2.1" : "2.2";
}

// The name at `at`, `at` moved past it; false when it runs out of the file.
bool NextName(Reader& file, uint64_t& at, std::string& name, TextPolicy texts) {
    EotName head;
    if (!file.Read(at, head) || head.size.Value() > EOT_NAME_LIMIT ||
        !file.Has(at + sizeof head, head.size.Value()))
        return false;
    name = Utf16Text(texts, file, at + sizeof head, head.size.Value(), false, 60);
    at += sizeof head + head.size.Value();
    return true;
}

}  // namespace

bool IdentifyEot(Reader& file, Report& report) {
    EotHeader header;
    if (!file.Read(0, header) || header.magic.Value() != EOT_MAGIC) return false;
    uint32_t version = header.version.Value(), size = header.eotSize.Value();
    if ((version != EOT_VERSION_1 && version != EOT_VERSION_2_1 && version != EOT_VERSION_2_2) ||
        size < sizeof header || header.fontDataSize.Value() > size - sizeof header)
        return false;
    std::string line = "Embedded OpenType font (EOT), version " + VersionText(version);
    std::string family, style, fontVersion, full, root;
    uint64_t at = sizeof header;
    bool named =
        NextName(file, at, family, report.texts) && NextName(file, at, style, report.texts) &&
        NextName(file, at, fontVersion, report.texts) && NextName(file, at, full, report.texts);
    if (!family.empty()) line += ", family " + Quoted(family);
    if (!style.empty()) line += ", style " + Quoted(style);
    uint32_t flags = header.flags.Value();
    if (flags & EOT_COMPRESSED) line += ", compressed (MicroType Express)";
    if (flags & EOT_XOR_OBSCURED) line += ", obscured (XOR)";
    report.Add(LineKind::Format, line);
    if (!fontVersion.empty()) report.Add(LineKind::FontVersion, Quoted(fontVersion));
    if (named && version != EOT_VERSION_1 && NextName(file, at, root, report.texts) &&
        !root.empty())
        report.Add(LineKind::Detail, "for pages under " + root);
    if (!named) report.Problem("EOT font names run past the end of the file");
    if (size != file.Size())
        report.Problem("EOT header states " + Plural(size, "byte") + ", the file holds " +
                       Plural(file.Size(), "byte"));
    return true;
}

}  // namespace qvrc
