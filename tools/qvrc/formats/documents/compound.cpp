// OLE compound files: what kind of document, from the root entry's class,
// the names of the streams in the first directory sector, and, for Hangul
// word processor documents, their own header stream.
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

}  // namespace qvrc
