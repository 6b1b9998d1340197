// OLE compound files: what kind of document, from the root entry's class
// and the names of the streams in the first directory sector.
#include <cstring>
#include <string>

#include "formats.h"

namespace qvrc {
namespace {

// A 512-byte sector holds 4 entries, a 4096-byte sector 32.
constexpr uint32_t ENTRY_SIZE = 128;

// Class identifiers as stored: the first three fields little-endian.
constexpr uint8_t MSI_CLASS[16] = {0x84, 0x10, 0x0C, 0x00, 0, 0, 0, 0,
                                   0xC0, 0, 0, 0, 0, 0, 0, 0x46};
constexpr uint8_t MSP_CLASS[16] = {0x86, 0x10, 0x0C, 0x00, 0, 0, 0, 0,
                                   0xC0, 0, 0, 0, 0, 0, 0, 0x46};

std::string EntryName(Reader& file, uint64_t entry) {
    // The stored length counts bytes and includes the closing zero, so "Book" has 10. The cap of
    // 64 keeps a damaged length from running into the fields behind the name.
    uint16_t bytes = file.U16(entry + 0x40);
    if (bytes > 64) bytes = 64;
    std::string name;
    for (uint16_t i = 0; i + 1 < bytes; i += 2) {
        uint16_t c = file.U16(entry + i);
        if (c == 0) break;
        name += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return name;
}

// An empty answer keeps the caller's search going to the next entry.
std::string KindOfStream(const std::string& name) {
    if (name == "WordDocument") return "Word document (legacy Office)";
    if (name == "Workbook" || name == "Book") return "Excel workbook (legacy Office)";
    if (name == "PowerPoint Document") return "PowerPoint presentation (legacy Office)";
    if (name == "VisioDocument") return "Visio drawing";
    if (name.rfind("__substg1.0_", 0) == 0 || name == "__properties_version1.0")
        return "Outlook message";
    return "";
}

}  // namespace

bool IdentifyCompound(Reader& file, Report& report) {
    if (!file.Matches(0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return false;
    std::string kind;
    uint16_t shift = file.U16(0x1E);
    if (!file.Has(0, 512)) {
        report.Problem("compound file header truncated");
    } else if (shift != 9 && shift != 12) {
        report.Problem("unusual sector size 2^" + std::to_string(shift));
    } else {
        uint64_t sectorSize = 1ull << shift;
        // The header fills the place before sector 0, so sector n starts at (n + 1) * sectorSize:
        // sector 1 with a shift of 9 is at 1024. Widening before the addition keeps the largest
        // 32-bit number from wrapping to 0.
        uint64_t directory = (uint64_t(file.U32(0x30)) + 1) * sectorSize;
        if (!file.Has(directory, ENTRY_SIZE)) {
            report.Problem("directory sector past the end of the file");
        } else {
            uint8_t root[16];
            // The root is the first directory entry, and its class identifier lies at offset 0x50.
            file.Bytes(directory + 0x50, root, sizeof root);
            if (std::memcmp(root, MSI_CLASS, 16) == 0) kind = "Windows Installer package (MSI)";
            if (std::memcmp(root, MSP_CLASS, 16) == 0) kind = "Windows Installer patch (MSP)";
            // A kind found by class skips this loop. Otherwise the first known stream name
            // decides, within this one sector.
            for (uint64_t at = directory; kind.empty() && at < directory + sectorSize &&
                                          file.Has(at, ENTRY_SIZE);
                 at += ENTRY_SIZE)
                kind = KindOfStream(EntryName(file, at));
        }
    }
    // The signature has already matched, so even a damaged file gets its format line, next to the
    // problem reported above.
    report.Add(LineKind::Format, kind.empty() ? "OLE compound file" : "OLE compound file: " + kind);
    return true;
}

}  // namespace qvrc
