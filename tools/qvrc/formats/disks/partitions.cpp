// Partition tables of disk images: GPT and the DOS master boot record.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/disks/disks.h"
#include "formats/disks/file_systems.h"
#include "read/layout.h"
#include "report/line_kinds.h"

namespace qvrc {
namespace {

// Reads a disk image's partition table and gives each listed partition a line with its type, size,
// start and file system. IdentifyPartitionTable tries GPT before the master boot record, because a
// GPT disk also carries a protective MBR that would otherwise match first. For both tables
// FileSystemAt looks at a partition's first bytes and CheckInside tests its extent against the
// image. Lines are gathered in a vector and added after the heading, which needs their count,
// whereas problems enter the report as they are found.
constexpr uint64_t SECTOR = 512;

// The master boot record: boot code, four partition entries, 55 AA.
struct MbrEntry {
    uint8_t status;
    // The cylinder, head and sector addresses only hold their place here; positions come from the
    // sector numbers below.
    uint8_t firstChs[3];
    uint8_t type;
    uint8_t lastChs[3];
    Le32 firstSector, sectors;
};
struct Mbr {
    uint8_t code[446];
    MbrEntry entries[4];
    uint8_t signature[2];
};
static_assert(sizeof(MbrEntry) == 16 && offsetof(MbrEntry, type) == 4 &&
              offsetof(MbrEntry, sectors) == 12);
// The record fills one sector exactly, so a single read at offset 0 takes in the signature at its
// end.
static_assert(offsetof(Mbr, entries) == 446 && sizeof(Mbr) == SECTOR);
constexpr uint8_t MBR_INACTIVE = 0x00, MBR_ACTIVE = 0x80, MBR_GPT_PROTECTIVE = 0xEE;
constexpr uint8_t BOOT_SIGNATURE[2] = {0x55, 0xAA};

// The GPT header and its partition entries.
constexpr char GPT_SIGNATURE[] = "EFI PART";
// The fields follow the disk's order, little-endian. Those that are not used, such as the
// checksums, keep the later ones at their offsets.
struct GptHeader {
    char signature[8];
    Le32 revision, headerSize, headerCrc, reserved;
    Le64 currentLba, backupLba, firstUsable, lastUsable;
    uint8_t diskGuid[16];
    Le64 entriesLba;
    Le32 entryCount, entrySize, entriesCrc;
};
static_assert(offsetof(GptHeader, backupLba) == 32 && offsetof(GptHeader, diskGuid) == 56);
static_assert(offsetof(GptHeader, entriesLba) == 72 && offsetof(GptHeader, entrySize) == 84);
static_assert(sizeof(GptHeader) == 92);
// First and last are sector numbers, both inclusive. An entry on disk may be longer than these 128
// bytes: the header's entry size sets the step from one to the next, and only this head is read.
struct GptEntry {
    uint8_t type[16], unique[16];
    Le64 first, last, attributes;
    uint8_t name[72];  // UTF-16
};
static_assert(offsetof(GptEntry, first) == 32 && offsetof(GptEntry, name) == 56 &&
              sizeof(GptEntry) == 128);
// These bound the work that numbers from the disk can ask for: 1024 entries of 4096 bytes make a
// table of 4 MiB at most.
constexpr uint32_t GPT_ENTRY_LIMIT = 1024, GPT_MIN_ENTRY = 128, GPT_MAX_ENTRY = 4096;
// The 72 bytes of a name hold 36 UTF-16 units.
constexpr size_t LISTED_PARTITIONS = 5, NAME_LIMIT = 36;
static_assert(GPT_ENTRY_LIMIT <= WHOLE_LIST_LIMIT);  // so JSON lists every partition

std::string MbrType(uint8_t type) {
    static const std::map<uint8_t, const char*> names = {
        {0x01, "FAT12"},
        {0x04, "FAT16 (small)"},
        {0x05, "extended"},
        {0x06, "FAT16"},
        {0x07, "NTFS, exFAT or HPFS"},
        {0x0B, "FAT32"},
        {0x0C, "FAT32 (LBA)"},
        {0x0E, "FAT16 (LBA)"},
        {0x0F, "extended (LBA)"},
        {0x11, "hidden FAT12"},
        {0x17, "hidden NTFS"},
        {0x1B, "hidden FAT32"},
        {0x1C, "hidden FAT32 (LBA)"},
        {0x27, "Windows recovery"},
        {0x42, "Windows dynamic"},
        {0x82, "Linux swap"},
        {0x83, "Linux"},
        {0x85, "Linux extended"},
        {0x8E, "Linux LVM"},
        {0xA5, "FreeBSD"},
        {0xA6, "OpenBSD"},
        {0xA9, "NetBSD"},
        {0xAF, "HFS"},
        {0xEE, "GPT protective"},
        {0xEF, "EFI system"},
        {0xFD, "Linux RAID"},
    };
    auto found = names.find(type);
    // A type that is not in the map is shown by its number, so the line still tells it.
    return found != names.end() ? found->second : "type " + Hex(type);
}

std::string GptType(const std::string& guid) {
    // The keys must be spelled as GuidText writes a GUID, upper case and with dashes, or the
    // lookup finds nothing.
    static const std::map<std::string, const char*> names = {
        {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "EFI system"},
        {"21686148-6449-6E6F-744E-656564454649", "BIOS boot"},
        {"E3C9E316-0B5C-4DB8-817D-F92DF00215AE", "Microsoft reserved"},
        {"EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "Microsoft basic data"},
        {"DE94BBA4-06D1-4D40-A16A-BFD50179D6AC", "Windows recovery"},
        {"0FC63DAF-8483-4772-8E79-3D69D8477DE4", "Linux file system"},
        {"4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709", "Linux root (x86-64)"},
        {"B921B045-1DF0-41C3-AF44-4C6F280D3FAE", "Linux root (ARM64)"},
        {"933AC7E1-2EB4-4F13-B844-0E14E2AEF915", "Linux home"},
        {"0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "Linux swap"},
        {"E6D6D379-F507-44C2-A23C-238F2A3DF928", "Linux LVM"},
        {"A19D880F-05FC-4D3B-A006-743F0F84911E", "Linux RAID"},
        {"BC13C2FF-59E6-4262-A352-B275FD6F7172", "Linux extended boot"},
        {"48465300-0000-11AA-AA11-00306543ECAC", "Apple HFS+"},
        {"7C3457EF-0000-11AA-AA11-00306543ECAC", "Apple APFS"},
        {"516E7CB4-6ECF-11D6-8FF8-00022D09712B", "FreeBSD"},
    };
    auto found = names.find(guid);
    return found != names.end() ? found->second : "type " + guid;
}

// The number is the partition's slot in the table, counted from 1, so gaps stay visible: with
// slots 1 and 3 in use the lines say 1 and 3.
std::string PartitionLine(size_t number, const std::string& type, uint64_t first, uint64_t sectors,
                          uint64_t sectorSize) {
    return "partition " + std::to_string(number) + ": " + type + ", " +
           SizeText(sectors * sectorSize) + " at sector " + std::to_string(first);
}

// `, FAT16 "EFI"`: the file system the partition starts with, from one
// small read; empty when none is known there. A file system larger than
// its partition is a problem.
std::string FileSystemAt(Reader& file, size_t number, uint64_t first, uint64_t sectors,
                         uint64_t sectorSize, Report& report) {
    // A start whose byte offset would overflow has nothing to read; CheckInside reports that
    // partition.
    if (first > UINT64_MAX / sectorSize) return "";
    // Reading the head into memory gives the volume readers a source that begins at the partition,
    // so their offsets from 0 hold unchanged. It also keeps them from reading on into the rest of
    // the image.
    std::vector<uint8_t> head = file.Block(first * sectorSize, VOLUME_HEAD_BYTES);
    MemorySource source(head);
    Reader volume(source);
    VolumeBrief brief = FileSystemBrief(report.texts, volume);
    if (brief.text.empty()) return "";
    // The product is formed only when it fits in 64 bits; otherwise the comparison is left out.
    if (sectors <= UINT64_MAX / sectorSize && brief.size > sectors * sectorSize)
        report.Problem("partition " + std::to_string(number) + "'s file system (" +
                       SizeText(brief.size) + ") is larger than the partition (" +
                       SizeText(sectors * sectorSize) + ")");
    return ", " + brief.text;
}

// The partition's name between the line and its file system, cut to
// keep the line within its length.
std::string NamedLine(TextPolicy texts, const std::string& line, const GptEntry& entry,
                      const std::string& fileSystem) {
    constexpr size_t FRAME = 4 + 3;  // ", \"\"" and a "..." where cut
    size_t used = line.size() + fileSystem.size() + FRAME;
    size_t length = TextLimit(texts, MAX_LINE_LENGTH);
    // The name gets what the other parts leave: under a limit of 100, a line of 60 and a file
    // system text of 13 use 80 with the frame, so 20 remain. When nothing is left the subtraction
    // would wrap, so the room is 0 and the name is dropped.
    size_t room = used < length ? length - used : 0;
    std::string text =
        room ? Utf16Text(texts, entry.name, sizeof entry.name, false, std::min(room, NAME_LIMIT))
             : "";
    return line + (text.empty() ? "" : ", " + Quoted(text)) + fileSystem;
}

// Divides before it multiplies, so that huge sector numbers cannot wrap into a range that seems to
// fit. A partition outside the image is only a problem in the report; the table remains
// identified.
void CheckInside(Reader& file, size_t number, uint64_t first, uint64_t sectors, uint64_t sectorSize,
                 Report& report) {
    if (first > UINT64_MAX / sectorSize || sectors > UINT64_MAX / sectorSize ||
        !file.Has(first * sectorSize, sectors * sectorSize))
        report.Problem("partition " + std::to_string(number) +
                       " extends past the end of the image");
}

// The used entries of the table, the first few as lines; returns how many.
uint32_t ReadGptEntries(Reader& file, uint64_t table, uint32_t count, uint32_t size,
                        uint64_t sectorSize, std::vector<std::string>& lines, Report& report) {
    uint32_t used = 0;
    // Used and unused slots may be mixed, so the walk goes through the whole count and does not
    // stop at the first empty one.
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t at = table + uint64_t(i) * size;
        // The entries after this one lie further on still, so one report is enough; those already
        // read are kept.
        if (!file.Has(at, size)) {
            report.Problem("GPT entry table extends past the end of the image");
            break;
        }
        GptEntry entry;
        file.Read(at, entry);
        std::string type = GuidText(entry.type);
        // An all-zero type marks an unused slot.
        if (type == "00000000-0000-0000-0000-000000000000") continue;
        ++used;
        uint64_t first = entry.first.Value(), last = entry.last.Value();
        // Both ends count: 2048 to 4095 is 2048 sectors, or 1 MiB at 512 bytes each. A last sector
        // before the first gives 0 and not a wrapped number.
        uint64_t sectors = last >= first ? last - first + 1 : 0;
        // Every partition while texts are kept whole (JSON), else the first few.
        if (lines.size() < ListLimit(report.texts, LISTED_PARTITIONS)) {
            // Only listed partitions have their file system read, so a long table costs few reads.
            std::string fileSystem = FileSystemAt(file, i + 1, first, sectors, sectorSize, report);
            lines.push_back(NamedLine(
                report.texts, PartitionLine(i + 1, GptType(type), first, sectors, sectorSize),
                entry, fileSystem));
        }
        // Runs for unlisted partitions too, so a problem with one of them is still reported.
        CheckInside(file, i + 1, first, sectors, sectorSize, report);
    }
    return used;
}

// The header lies in sector 1, so its byte offset equals the sector size. Finding the signature
// there is what settles which of the two sizes the disk uses.
bool IdentifyGptAt(Reader& file, uint64_t sectorSize, Report& report) {
    GptHeader header;
    if (!file.Matches(sectorSize, GPT_SIGNATURE)) return false;
    // From here on the signature has matched, so each path returns true, even with a damaged
    // table, and the master boot record is not tried.
    if (!file.Read(sectorSize, header)) {
        report.Add(LineKind::Format, "GPT partition table");
        report.Problem("GPT header truncated");
        return true;
    }
    uint64_t entries = header.entriesLba.Value();
    uint32_t count = header.entryCount.Value(), size = header.entrySize.Value();
    // Tested before any entry is read, since these values drive the loop. The last test keeps the
    // table's byte offset below from overflowing.
    if (count > GPT_ENTRY_LIMIT || size < GPT_MIN_ENTRY || size > GPT_MAX_ENTRY ||
        entries > UINT64_MAX / sectorSize) {
        report.Add(LineKind::Format, "GPT partition table");
        report.Problem("GPT entry table implausible (" + std::to_string(count) + " entries of " +
                       std::to_string(size) + " bytes)");
        return true;
    }
    std::vector<std::string> lines;
    uint32_t used =
        ReadGptEntries(file, entries * sectorSize, count, size, sectorSize, lines, report);
    // The backup header sits in the disk's last sector, so its number plus one is the sector
    // count: 2047 with 512-byte sectors means 1 MiB. The strict comparison leaves room for that
    // one; otherwise the size is left out.
    uint64_t backup = header.backupLba.Value();
    std::string line = "GPT partition table, " + Plural(used, "partition") + ", " +
                       std::to_string(sectorSize) + "-byte sectors";
    if (backup < UINT64_MAX / sectorSize) line += ", disk " + SizeText((backup + 1) * sectorSize);
    report.Add(LineKind::Format, line);
    for (const std::string& l : lines) report.Add(LineKind::Detail, l);
    // With 8 partitions used and 5 listed, this line counts the other 3.
    if (used > lines.size())
        report.Add(LineKind::Detail, "... and " + Plural(used - lines.size(), "more partition"));
    report.Add(LineKind::Detail, "disk GUID " + GuidText(header.diskGuid));
    return true;
}

// The boot signature alone is two bytes: every entry must look like one.
bool PlausibleMbr(const Mbr& mbr) {
    if (mbr.signature[0] != BOOT_SIGNATURE[0] || mbr.signature[1] != BOOT_SIGNATURE[1])
        return false;
    bool any = false;
    for (const MbrEntry& entry : mbr.entries) {
        // The status is tested even in an empty slot, since boot code or other data ending in the
        // same two bytes seldom has only these values there.
        if (entry.status != MBR_INACTIVE && entry.status != MBR_ACTIVE) return false;
        if (entry.type == 0) continue;
        // Sector 0 holds the table itself, so a used entry cannot start there, nor can it be
        // empty.
        if (entry.firstSector.Value() == 0 || entry.sectors.Value() == 0) return false;
        any = true;
    }
    // Four empty slots prove nothing beyond the two signature bytes, so such a sector is not taken
    // for a table.
    return any;
}

bool IdentifyMbr(Reader& file, Report& report) {
    Mbr mbr;
    if (!file.Read(0, mbr) || !PlausibleMbr(mbr)) return false;
    std::vector<std::string> lines;
    bool protective = false;
    for (size_t i = 0; i < std::size(mbr.entries); ++i) {
        const MbrEntry& entry = mbr.entries[i];
        uint8_t type = entry.type;
        if (type == 0) continue;
        protective |= type == MBR_GPT_PROTECTIVE;
        uint64_t first = entry.firstSector.Value(), sectors = entry.sectors.Value();
        // FileSystemAt may add a problem to the report while the line is being put together, so
        // problems can come before the heading.
        lines.push_back(PartitionLine(i + 1, MbrType(type), first, sectors, SECTOR) +
                        (entry.status == MBR_ACTIVE ? ", active" : "") +
                        FileSystemAt(file, i + 1, first, sectors, SECTOR, report));
        CheckInside(file, i + 1, first, sectors, SECTOR, report);
    }
    report.Add(LineKind::Format, "DOS/MBR partition table, " + Plural(lines.size(), "partition"));
    for (const std::string& line : lines) report.Add(LineKind::Detail, line);
    // Both GPT attempts have failed by the time this runs, so a protective entry here points to a
    // header that was not found.
    if (protective) report.Problem("protective MBR without a GPT header behind it");
    return true;
}

}  // namespace

bool IdentifyPartitionTable(Reader& file, Report& report) {
    return IdentifyGptAt(file, SECTOR, report) || IdentifyGptAt(file, 4096, report) ||
           IdentifyMbr(file, report);
}

}  // namespace qvrc
