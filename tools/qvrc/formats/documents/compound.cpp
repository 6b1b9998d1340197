// OLE compound files: what kind of document, from the root entry's class,
// the names of the streams in the first directory sector, and, for Hangul
// word processor documents, their own header stream; and their extent when
// they lie inside another file.
#include <algorithm>
#include <cstring>
#include <string>

#include "formats/documents/compound_file.h"
#include "formats/documents/documents.h"
#include "formats/documents/hwp.h"

namespace qvrc {
namespace {

// Class identifiers as stored: the first three fields little-endian.
constexpr uint8_t MSI_CLASS[16] = {0x84, 0x10, 0x0C, 0x00, 0, 0, 0, 0,
                                   0xC0, 0,    0,    0,    0, 0, 0, 0x46};
constexpr uint8_t MSP_CLASS[16] = {0x86, 0x10, 0x0C, 0x00, 0, 0, 0, 0,
                                   0xC0, 0,    0,    0,    0, 0, 0, 0x46};

// Names must match exactly, case included, but for the "__substg1.0_" prefix, which rfind tests at
// position 0 only. An empty result means not known and lets KindOfDirectory go on to the next
// entry.
std::string KindOfStream(const std::string& name) {
    if (name == "WordDocument") return "Word document (legacy Office)";
    if (name == "Workbook" || name == "Book") return "Excel workbook (legacy Office)";
    if (name == "PowerPoint Document") return "PowerPoint presentation (legacy Office)";
    if (name == "VisioDocument") return "Visio drawing";
    if (name.rfind("__substg1.0_", 0) == 0 || name == "__properties_version1.0")
        return "Outlook message";
    return "";
}

// The kind from the root entry's class, else from the first directory
// sector's stream names.
std::string KindOfDirectory(Reader& file, uint64_t directory, uint64_t sectorSize) {
    DirectoryEntry entry;
    file.Read(directory, entry);
    if (std::memcmp(entry.classId, MSI_CLASS, 16) == 0) return "Windows Installer package (MSI)";
    if (std::memcmp(entry.classId, MSP_CLASS, 16) == 0) return "Windows Installer patch (MSP)";
    std::string kind;
    uint64_t end = directory + sectorSize;
    for (uint64_t at = directory; kind.empty() && at < end && file.Read(at, entry);
         at += sizeof entry)
        kind = KindOfStream(EntryName(entry));
    return kind;
}

}  // namespace

bool IdentifyCompound(Reader& file, Report& report) {
    if (!file.Matches(0, COMPOUND_SIGNATURE)) return false;
    std::string kind;
    CompoundHeader header;
    bool whole = file.Read(0, header);
    uint16_t shift = header.sectorShift.Value();
    if (!whole) {
        report.Problem("compound file header truncated");
    } else if (shift != SECTOR_SHIFT_V3 && shift != SECTOR_SHIFT_V4) {
        report.Problem("unusual sector size 2^" + std::to_string(shift));
    } else {
        // Sector n starts after the header's sector: at (n + 1) sectors.
        uint64_t sectorSize = 1ull << shift;
        uint64_t directory = (uint64_t(header.firstDirectorySector.Value()) + 1) * sectorSize;
        CompoundFile compound(file, header);
        if (!file.Has(directory, sizeof(DirectoryEntry)))
            report.Problem("directory sector past the end of the file");
        else if (kind = HwpDocument(compound, report); kind.empty())
            kind = KindOfDirectory(file, directory, sectorSize);
    }
    report.Add(LineKind::Format, kind.empty() ? "OLE compound file" : "OLE compound file: " + kind);
    return true;
}

namespace {

constexpr uint16_t COMPOUND_BYTE_ORDER = 0xFFFE;
constexpr uint16_t COMPOUND_MINI_SHIFT = 6;
constexpr uint32_t COMPOUND_MINI_CUTOFF = 4096;
constexpr uint32_t COMPOUND_FREE = 0xFFFFFFFF;         // a FAT entry of no sector
constexpr uint32_t COMPOUND_LAST_SECTOR = 0xFFFFFFFA;  // above: the markers

// The header's fixed fields, one of the two versions with its sector size.
bool CompoundHeaderHolds(const CompoundHeader& header) {
    uint16_t major = header.majorVersion.Value(), shift = header.sectorShift.Value();
    bool zeroClass = std::all_of(std::begin(header.classId), std::end(header.classId),
                                 [](uint8_t b) { return b == 0; });
    bool zeroReserved = std::all_of(std::begin(header.reserved), std::end(header.reserved),
                                    [](uint8_t b) { return b == 0; });
    return zeroClass && zeroReserved && header.byteOrder.Value() == COMPOUND_BYTE_ORDER &&
           ((major == 3 && shift == SECTOR_SHIFT_V3) || (major == 4 && shift == SECTOR_SHIFT_V4)) &&
           header.miniSectorShift.Value() == COMPOUND_MINI_SHIFT &&
           header.miniStreamCutoff.Value() == COMPOUND_MINI_CUTOFF &&
           header.fatSectors.Value() >= 1 &&
           header.firstDirectorySector.Value() <= COMPOUND_LAST_SECTOR;
}

// The last sector the allocation table gives out: the file ends with it.
// Only the FAT sectors the header lists are read.
bool LastAllocated(Reader& object, const CompoundHeader& header, uint64_t sectorSize,
                   uint64_t& last) {
    uint32_t fatSectors = std::min<uint32_t>(header.fatSectors.Value(), 109);
    bool any = false;
    for (uint32_t i = 0; i < fatSectors; ++i) {
        uint32_t sector = header.difat[i].Value();
        uint64_t at = (uint64_t(sector) + 1) * sectorSize;
        if (sector > COMPOUND_LAST_SECTOR || !object.Has(at, sectorSize)) return false;
        std::vector<uint8_t> fat = object.Block(at, static_cast<size_t>(sectorSize));
        for (uint64_t entry = 0; entry < sectorSize / 4; ++entry) {
            uint32_t value = uint32_t(fat[entry * 4]) | uint32_t(fat[entry * 4 + 1]) << 8 |
                             uint32_t(fat[entry * 4 + 2]) << 16 |
                             uint32_t(fat[entry * 4 + 3]) << 24;
            if (value == COMPOUND_FREE) continue;
            last = uint64_t(i) * (sectorSize / 4) + entry;
            any = true;
        }
    }
    return any;
}

}  // namespace

// A compound file inside another file: its header's fixed fields, and its
// extent as its allocation table gives it.
bool ProveCompound(Reader& object, const ProofContext&, ObjectProof& proof) {
    CompoundHeader header;
    if (!object.Read(0, header) || !CompoundHeaderHolds(header)) return false;
    uint64_t sectorSize = uint64_t(1) << header.sectorShift.Value(), last = 0;
    if (!LastAllocated(object, header, sectorSize, last)) return false;
    uint64_t end = (last + 2) * sectorSize;
    uint64_t directory = (uint64_t(header.firstDirectorySector.Value()) + 1) * sectorSize;
    if (end > object.Size() || !object.Has(directory, sizeof(DirectoryEntry))) return false;
    std::string kind = KindOfDirectory(object, directory, sectorSize);
    proof = {"OLE compound file", kind, true, end, false};
    return true;
}

}  // namespace qvrc
