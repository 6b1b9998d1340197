#include "formats/shared/appended_archive.h"

#include <algorithm>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/shared/crc32.h"
#include "read/byte_search.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Self-extractors put their archive right behind the program, or behind a
// config of their own (7-Zip's installer), or take the first one they find
// a little further on: the marks are looked for in this much of the data.
constexpr uint64_t SEARCH = 64 * 1024;

// 7-Zip's signature header: its version, then the start header that says
// where the archive's own header lies, checked by a CRC-32 of its own.
struct SevenZipStart {
    char signature[6];  // 37 7A BC AF 27 1C
    uint8_t major, minor;
    Le32 startHeaderCrc;  // of the 20 bytes below
    Le64 nextHeaderOffset, nextHeaderSize;
    Le32 nextHeaderCrc;
};
static_assert(sizeof(SevenZipStart) == 32 && offsetof(SevenZipStart, nextHeaderOffset) == 12);
constexpr char SEVEN_ZIP_SIGNATURE[] = "7z\xBC\xAF\x27\x1C";

// ZIP: a member's local header at the start, the end record near the end.
struct ZipLocalHeader {
    char signature[4];  // PK 03 04
    Le16 versionNeeded, flags, method, time, date;
    Le32 crc, compressedSize, size;
    Le16 nameLength, extraLength;
};
static_assert(sizeof(ZipLocalHeader) == 30);
struct ZipEndRecord {
    char signature[4];  // PK 05 06
    Le16 disk, directoryDisk, entriesHere, entries;
    Le32 directorySize, directoryOffset;
    Le16 commentLength;
};
static_assert(sizeof(ZipEndRecord) == 22 && offsetof(ZipEndRecord, directoryOffset) == 16);
constexpr uint16_t ZIP_LAST_VERSION = 63, ZIP_NAME_LIMIT = 1024;
constexpr uint64_t ZIP_END_REACH = sizeof(ZipEndRecord) + 0xFFFF;  // with the longest comment
constexpr uint32_t ZIP64_FIELD = 0xFFFFFFFF;

// The cabinet's header (the published CFHEADER), version 1.3.
struct CabHeader {
    char signature[4];  // MSCF
    Le32 reserved1, cabinetSize, reserved2, firstFileOffset, reserved3;
    uint8_t minorVersion, majorVersion;
    Le16 folderCount, fileCount, flags, setId, cabinetIndex;
};
static_assert(sizeof(CabHeader) == 36 && offsetof(CabHeader, minorVersion) == 24);
constexpr uint8_t CAB_MAJOR = 1, CAB_MINOR = 3;
constexpr uint16_t CAB_FLAGS = 0x0007;  // previous, next, reserve present

// RAR 4: the marker block, then the main archive header, whose CRC is the
// low half of the CRC-32 of its bytes after the CRC field.
constexpr char RAR4_SIGNATURE[] = "Rar!\x1A\x07\x00";
struct Rar4BlockHead {
    Le16 crc;
    uint8_t type;
    Le16 flags, size;
};
static_assert(sizeof(Rar4BlockHead) == 7);
constexpr uint8_t RAR4_MAIN_HEADER = 0x73;
constexpr uint16_t RAR4_MAIN_SMALLEST = 13;
// RAR 5: the signature, then the main header: its CRC-32, its size and
// type as variable-length numbers, the CRC over the size and the rest.
constexpr char RAR5_SIGNATURE[] = "Rar!\x1A\x07\x01\x00";
constexpr uint8_t RAR5_MAIN_HEADER = 1;
constexpr uint64_t RAR5_HEADER_LIMIT = 2 << 20;  // what RAR allows a header
constexpr int VINT_BYTES = 3;                    // enough for that limit

bool SevenZipAt(Reader& file, uint64_t at, uint64_t end, ProvedArchive& found) {
    SevenZipStart h;
    if (!file.Read(at, h) || !HasSignature(h.signature, SEVEN_ZIP_SIGNATURE) || h.major != 0)
        return false;
    std::vector<uint8_t> start = file.Block(at + offsetof(SevenZipStart, nextHeaderOffset), 20);
    if (Crc32(start) != h.startHeaderCrc.Value()) return false;
    uint64_t next = h.nextHeaderOffset.Value(), size = h.nextHeaderSize.Value();
    uint64_t room = end - at - sizeof h;
    if (next > room || size > room - next) return false;
    found = {"7z", at, sizeof h + next + size};
    return true;
}

// The end record that closes a ZIP begun at `at`: its central directory
// lies where the record says, counted from the file's start (as zip -A
// leaves a self-extractor) or from the archive's.
bool ZipEndAt(Reader& file, uint64_t at, uint64_t record, uint64_t end, uint64_t& zipEnd) {
    ZipEndRecord e;
    if (!file.Read(record, e) || !HasSignature(e.signature, "PK\5\6")) return false;
    uint64_t stop = record + sizeof e + e.commentLength.Value();
    if (stop > end || e.entriesHere.Value() != e.entries.Value()) return false;
    uint32_t offset = e.directoryOffset.Value();
    bool directory = offset == ZIP64_FIELD
                         ? file.Matches(record - 20, "PK\6\7")
                         : file.Matches(offset, "PK\1\2") || file.Matches(at + offset, "PK\1\2");
    if (!directory) return false;
    zipEnd = stop;
    return true;
}

bool ZipAt(Reader& file, uint64_t at, uint64_t end, ProvedArchive& found) {
    ZipLocalHeader h;
    if (!file.Read(at, h) || !HasSignature(h.signature, "PK\3\4") ||
        h.versionNeeded.Value() > ZIP_LAST_VERSION || h.nameLength.Value() == 0 ||
        h.nameLength.Value() > ZIP_NAME_LIMIT)
        return false;
    uint64_t from = std::max(at, end > ZIP_END_REACH ? end - ZIP_END_REACH : 0);
    std::vector<uint8_t> tail = file.Block(from, static_cast<size_t>(end - from));
    std::string_view text = View(tail);
    for (size_t i = text.rfind("PK\5\6"); i != std::string_view::npos;
         i = i ? text.rfind("PK\5\6", i - 1) : std::string_view::npos) {
        uint64_t zipEnd = 0;
        if (ZipEndAt(file, at, from + i, end, zipEnd)) {
            found = {"ZIP", at, zipEnd - at};
            return true;
        }
    }
    return false;
}

bool CabAt(Reader& file, uint64_t at, uint64_t end, ProvedArchive& found) {
    CabHeader h;
    if (!file.Read(at, h) || !HasSignature(h.signature, "MSCF")) return false;
    uint32_t size = h.cabinetSize.Value(), first = h.firstFileOffset.Value();
    bool holds = h.reserved1.Value() == 0 && h.reserved2.Value() == 0 && h.reserved3.Value() == 0 &&
                 h.majorVersion == CAB_MAJOR && h.minorVersion == CAB_MINOR &&
                 h.folderCount.Value() != 0 && h.fileCount.Value() != 0 &&
                 (h.flags.Value() & ~CAB_FLAGS) == 0 && size >= sizeof h && size <= end - at &&
                 first >= sizeof h && first < size;
    if (!holds) return false;
    found = {"CAB", at, size};
    return true;
}

bool Rar4At(Reader& file, uint64_t at, ProvedArchive& found) {
    Rar4BlockHead h;
    uint64_t head = at + sizeof RAR4_SIGNATURE - 1;
    if (!file.Matches(at, RAR4_SIGNATURE) || !file.Read(head, h) || h.type != RAR4_MAIN_HEADER ||
        h.size.Value() < RAR4_MAIN_SMALLEST)
        return false;
    std::vector<uint8_t> covered = file.Block(head + sizeof h.crc, h.size.Value() - sizeof h.crc);
    if (covered.size() != h.size.Value() - sizeof h.crc ||
        (Crc32(covered) & 0xFFFF) != h.crc.Value())
        return false;
    found = {"RAR", at, 0};
    return true;
}

// A RAR 5 variable-length number: 7 bits a byte, low first.
bool ReadVint(const std::vector<uint8_t>& bytes, size_t& at, uint64_t& value) {
    value = 0;
    for (int i = 0; i < VINT_BYTES && at < bytes.size(); ++i) {
        uint8_t b = bytes[at++];
        value |= uint64_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) return true;
    }
    return false;
}

bool Rar5At(Reader& file, uint64_t at, ProvedArchive& found) {
    uint64_t head = at + sizeof RAR5_SIGNATURE - 1;
    if (!file.Matches(at, RAR5_SIGNATURE)) return false;
    uint32_t crc = file.U32(head);
    std::vector<uint8_t> start = file.Block(head + 4, 2 * VINT_BYTES);
    size_t p = 0;
    uint64_t size = 0, type = 0;
    if (!ReadVint(start, p, size) || size == 0 || size > RAR5_HEADER_LIMIT) return false;
    size_t sizeBytes = p;
    if (!ReadVint(start, p, type) || type != RAR5_MAIN_HEADER) return false;
    std::vector<uint8_t> covered = file.Block(head + 4, static_cast<size_t>(sizeBytes + size));
    if (covered.size() != sizeBytes + size || Crc32(covered) != crc) return false;
    found = {"RAR", at, 0};
    return true;
}

// "7z, 142 bytes in the overlay at 0xA4400"; "RAR in the overlay at ...".
std::string OverlayText(const ProvedArchive& archive) {
    std::string size = archive.size ? ", " + SizeText(archive.size) : "";
    return archive.name + size + " in the overlay at " + Hex(archive.offset);
}

}  // namespace

bool ArchiveAt(Reader& file, uint64_t at, uint64_t end, ProvedArchive& found) {
    if (at >= end || end > file.Size()) return false;
    return SevenZipAt(file, at, end, found) || ZipAt(file, at, end, found) ||
           CabAt(file, at, end, found) || Rar4At(file, at, found) || Rar5At(file, at, found);
}

void ReportAppendedArchive(Reader& file, Report& report) {
    const Places& places = report.places;
    if (!places.hasOverlay) return;
    uint64_t end = places.overlayEnd ? places.overlayEnd : file.Size();
    if (end <= places.overlay) return;
    std::vector<uint8_t> data =
        file.Block(places.overlay, static_cast<size_t>(std::min(end - places.overlay, SEARCH)));
    std::string_view text = View(data);
    // Candidates in the order they lie: the first whose header holds.
    std::vector<size_t> marks;
    for (const char* magic : {"7z\xBC\xAF", "PK\3\4", "MSCF", "Rar!\x1A\x07"})
        for (size_t at = Find(text, magic); at != std::string_view::npos;
             at = Find(text, magic, at + 1))
            marks.push_back(at);
    std::sort(marks.begin(), marks.end());
    for (size_t at : marks) {
        ProvedArchive archive;
        if (!ArchiveAt(file, places.overlay + at, end, archive)) continue;
        report.proven.push_back({LineKind::Archive, archive.name, OverlayText(archive)});
        return;
    }
}

}  // namespace qvrc
