// ARJ archives: the archive's own name and how many files it holds, each
// header checked by its CRC-32.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/archives/archives.h"
#include "formats/shared/crc32.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Every header: the two-byte mark, the size of the basic header, the
// basic header, its CRC-32, then extended headers (each a size, bytes and
// a CRC-32) ended by a size of zero. A file's compressed data follows.
struct ArjMark {
    uint8_t id[2];  // 60 EA
    Le16 size;      // of the basic header; 0 ends the archive
};
struct ArjBasicHeader {
    uint8_t firstSize, version, minimumVersion, hostOs, flags, method, type, reserved;
    Le32 time, compressedSize, originalSize, crc;
    Le16 entryNamePosition, mode, hostData;
};
static_assert(sizeof(ArjMark) == 4 && offsetof(ArjBasicHeader, compressedSize) == 12);
static_assert(sizeof(ArjBasicHeader) == 30);
constexpr uint8_t ARJ_ID[] = {0x60, 0xEA};
constexpr uint16_t ARJ_HEADER_MAX = 2600;
constexpr uint32_t ARJ_ENTRY_LIMIT = 100000;

constexpr uint8_t ARJ_MAIN_HEADER = 2;  // the basic header's file type of the archive's own

struct ArjHeader {
    uint64_t next = 0;  // where what follows the header starts
    uint16_t size = 0;  // 0: the end of the archive
    ArjBasicHeader basic{};
    std::string name;
    bool cut = false;  // the file ends after the basic header, before its CRC-32
};

// A basic header that the file holds whole but whose CRC-32 it lost is
// taken only as the archive's main header, and only when its fields hold
// together: the fixed part within it, its type, a name ended inside it.
bool CutMainHeader(Reader& file, uint64_t at, ArjHeader& header) {
    uint64_t basic = at + sizeof(ArjMark);
    if (at != 0 || !file.Read(basic, header.basic)) return false;
    uint8_t first = header.basic.firstSize;
    if (first < sizeof header.basic || first >= header.size || header.basic.type != ARJ_MAIN_HEADER)
        return false;
    std::vector<uint8_t> rest = file.Block(basic + first, header.size - first);
    size_t end = 0;
    while (end < rest.size() && rest[end] != 0) ++end;
    if (end == rest.size()) return false;
    header.name.assign(rest.begin(), rest.begin() + end);
    header.cut = true;
    return true;
}

// The header at `at`; false when its mark, size or CRC is wrong.
bool ReadHeader(Reader& file, uint64_t at, ArjHeader& header) {
    ArjMark mark;
    if (!file.Read(at, mark) || mark.id[0] != ARJ_ID[0] || mark.id[1] != ARJ_ID[1]) return false;
    header.size = mark.size.Value();
    if (header.size == 0) return header.next = at + sizeof mark, true;
    if (header.size < sizeof header.basic || header.size > ARJ_HEADER_MAX) return false;
    std::vector<uint8_t> bytes = file.Block(at + sizeof mark, header.size);
    if (bytes.size() != header.size) return false;
    Le32 crc;
    if (!file.Read(at + sizeof mark + header.size, crc)) return CutMainHeader(file, at, header);
    if (Crc32(bytes) != crc.Value()) return false;
    file.Read(at + sizeof mark, header.basic);
    header.name = TextBeforeNul(file, at + sizeof mark + header.basic.firstSize, header.size);
    uint64_t next = at + sizeof mark + header.size + sizeof crc;
    for (Le16 extended; file.Read(next, extended) && extended.Value() != 0;)
        next += sizeof extended + extended.Value() + sizeof crc;
    header.next = next + sizeof(Le16);
    return true;
}

}  // namespace

// Two bytes of mark are weak (a text file may start with them): the main
// header's CRC-32 must hold, or, when the file ends before it, its fields.
bool IdentifyArj(Reader& file, Report& report) {
    ArjHeader main;
    if (!ReadHeader(file, 0, main) || main.size == 0) return false;
    std::string line = "ARJ archive";
    if (!main.name.empty()) line += " " + Quoted(Printable(report.texts, main.name, 60));
    report.compressedAs = "ARJ data";
    if (main.cut) {
        report.Add(LineKind::Format, line);
        report.Problem("ARJ main header's CRC-32 and what follows are cut off (the file ends at " +
                       Plural(file.Size(), "byte") + ")");
        return true;
    }
    uint64_t files = 0, at = main.next;
    bool ended = false;
    for (ArjHeader entry; files < ARJ_ENTRY_LIMIT && ReadHeader(file, at, entry); ++files) {
        if (entry.size == 0) {
            ended = true;
            break;
        }
        at = entry.next + entry.basic.compressedSize.Value();
    }
    report.Add(LineKind::Format, line + ", " + Plural(files, "file"));
    if (!ended)
        report.Problem("ARJ file header damaged, or the archive's end missing, at offset " +
                       std::to_string(at));
    return true;
}

}  // namespace qvrc
