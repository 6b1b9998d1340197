#include "formats/pe/dos_sfx.h"

#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Self-extractors put the archive straight behind the image, some after
// padding to a paragraph or a page: the archive's header is looked for in
// this much after the image's end.
constexpr uint64_t ARCHIVE_SLACK = 512;

struct LocalHeader {    // a ZIP member's local header
    char signature[4];  // "PK\3\4"
    Le16 versionNeeded, flags, method, time, date;
    Le32 crc, compressedSize, size;
    Le16 nameLength, extraLength;
};
static_assert(sizeof(LocalHeader) == 30);
constexpr uint16_t ZIP_LAST_VERSION = 63, ZIP_NAME_LIMIT = 1024;

struct ArjMainHeader {
    uint8_t mark[2];  // 60 EA
    Le16 basicSize;
    uint8_t firstSize;
};
static_assert(sizeof(ArjMainHeader) == 5);
constexpr uint16_t ARJ_BASIC_LIMIT = 2600;
constexpr uint8_t ARJ_FIRST_SMALLEST = 30;

bool IsZip(Reader& file, uint64_t at) {
    LocalHeader h;
    return file.Read(at, h) && HasSignature(h.signature, "PK\3\4") &&
           h.versionNeeded.Value() <= ZIP_LAST_VERSION && h.nameLength.Value() != 0 &&
           h.nameLength.Value() <= ZIP_NAME_LIMIT;
}

bool IsArj(Reader& file, uint64_t at) {
    ArjMainHeader h;
    return file.Read(at, h) && h.mark[0] == 0x60 && h.mark[1] == 0xEA && h.basicSize.Value() != 0 &&
           h.basicSize.Value() <= ARJ_BASIC_LIMIT && h.firstSize >= ARJ_FIRST_SMALLEST;
}

// An LHA member: its header size and checksum, then "-lh5-" and the like.
bool IsLha(Reader& file, uint64_t at) {
    uint8_t method[5] = {};
    if (!file.Bytes(at + 2, method, sizeof method) || file.U8(at) == 0) return false;
    return method[0] == '-' && method[1] == 'l' && (method[2] == 'h' || method[2] == 'z') &&
           method[4] == '-';
}

bool IsRar(Reader& file, uint64_t at) {
    return file.Matches(at, "Rar!\x1A\x07\x00") || file.Matches(at, "Rar!\x1A\x07\x01\x00");
}

struct ArchiveKind {
    const char* name;
    bool (*is)(Reader&, uint64_t);
};
constexpr ArchiveKind KINDS[] = {{"ZIP", IsZip}, {"ARJ", IsArj}, {"LHA", IsLha}, {"RAR", IsRar}};

}  // namespace

bool IdentifyDosSelfExtractor(Reader& file, uint64_t imageEnd, Report& report) {
    if (imageEnd == 0) return false;
    for (uint64_t at = imageEnd; at < imageEnd + ARCHIVE_SLACK && at < file.Size(); ++at) {
        for (const ArchiveKind& kind : KINDS) {
            if (!kind.is(file, at)) continue;
            report.Add(LineKind::Format,
                       std::string("DOS self-extracting ") + kind.name + " archive");
            report.Add(LineKind::Detail, "archive at " + Hex(at) +
                                             ", behind an MS-DOS program of " +
                                             Plural(imageEnd, "byte"));
            return true;
        }
    }
    return false;
}

}  // namespace qvrc
