/*
 * Reads directory entries and stream bytes out of a compound file by turning sector numbers into
 * file offsets and following chains through its tables. The constructor sets the sector size and
 * chain limit, then reads directory entry 0 for the start of the mini stream. Next does a single
 * FAT lookup, and Along repeats it to reach the directory, mini FAT and mini stream sectors. A
 * caller finds an entry with Entry or FindStream and hands it to Stream, which picks regular or
 * mini sectors by the stream's size. A number above LAST_REGULAR_SECTOR ends a walk.
 */
#include "formats/documents/compound_file.h"

#include <algorithm>
#include <vector>

namespace qvrc {
namespace {

constexpr uint32_t LAST_REGULAR_SECTOR = 0xFFFFFFF9;  // above: end of chain, free, and marks
constexpr uint32_t NO_SECTOR = 0xFFFFFFFE;            // ENDOFCHAIN
constexpr uint64_t MINI_SECTOR = 64;
constexpr uint32_t DEFAULT_MINI_CUTOFF = 4096;
constexpr uint32_t DIRECTORY_LIMIT = 4096;  // entries looked through for a stream
constexpr uint8_t STREAM_OBJECT = 2;

}  // namespace

std::string EntryName(const DirectoryEntry& entry) {
    size_t bytes = entry.nameLength.Value();
    // The length comes from the file and may exceed the 64 bytes of the name. The loop takes whole
    // two-byte units, so a length of 7 gives at most three characters.
    if (bytes > sizeof entry.name) bytes = sizeof entry.name;
    std::string name;
    for (size_t i = 0; 2 * i + 1 < bytes; ++i) {
        uint16_t c = entry.name[i].Value();
        if (c == 0) break;
        name += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return name;
}

CompoundFile::CompoundFile(Reader& file, const CompoundHeader& header)
    : file_(file), header_(header), shift_(header.sectorShift.Value()) {
    // Both limits must be set before Entry runs: it divides by the entries per sector, and Along
    // compares its steps with chainLimit_.
    sectorSize_ = uint64_t(1) << shift_;
    chainLimit_ = file.Size() / sectorSize_ + 1;  // no chain has more sectors than the file
    DirectoryEntry root;
    haveRoot_ = Entry(0, root);
    miniStream_ = root.startSector.Value();
}

uint32_t CompoundFile::Next(uint32_t sector) {
    // With 512-byte sectors a FAT sector holds 128 links, so sector 300 is link 44 of FAT sector
    // 2. The header's 109 numbers cover the first 13952 sectors.
    uint64_t perSector = sectorSize_ / 4, index = sector / perSector;
    uint32_t fatSector = NO_SECTOR;
    constexpr uint64_t IN_HEADER = sizeof header_.difat / sizeof header_.difat[0];
    if (index < IN_HEADER) {
        fatSector = header_.difat[index].Value();
    } else {  // the DIFAT's own sectors, each ending with the next one's number
        uint32_t difat = header_.firstDifatSector.Value();
        uint64_t rest = index - IN_HEADER;
        for (uint64_t step = 0; difat <= LAST_REGULAR_SECTOR && step < chainLimit_; ++step) {
            // The last slot is the link onward, leaving 127 numbers per 512-byte sector. Index 240
            // leaves rest at 131, which becomes slot 4 of the second DIFAT sector.
            if (rest < perSector - 1) {
                fatSector = file_.U32(Offset(difat) + 4 * rest);
                break;
            }
            rest -= perSector - 1;
            difat = file_.U32(Offset(difat) + 4 * (perSector - 1));
        }
    }
    if (fatSector > LAST_REGULAR_SECTOR) return NO_SECTOR;
    uint64_t at = Offset(fatSector) + 4 * (sector % perSector);
    return file_.Has(at, 4) ? file_.U32(at) : NO_SECTOR;
}

uint32_t CompoundFile::NextMini(uint32_t sector) {
    uint64_t perSector = sectorSize_ / 4;
    // The mini FAT lies in regular sectors, so its own chain is followed in the FAT, from its
    // start on each call.
    uint32_t table = Along(header_.firstMiniFatSector.Value(), sector / perSector);
    if (table > LAST_REGULAR_SECTOR) return NO_SECTOR;
    uint64_t at = Offset(table) + 4 * (sector % perSector);
    return file_.Has(at, 4) ? file_.U32(at) : NO_SECTOR;
}

uint32_t CompoundFile::Along(uint32_t start, uint64_t steps) {
    if (steps >= chainLimit_) return NO_SECTOR;
    for (uint64_t i = 0; i < steps && start <= LAST_REGULAR_SECTOR; ++i) start = Next(start);
    return start;
}

bool CompoundFile::Entry(uint32_t index, DirectoryEntry& entry) {
    uint64_t perSector = sectorSize_ / sizeof entry;
    uint32_t sector = Along(header_.firstDirectorySector.Value(), index / perSector);
    return sector <= LAST_REGULAR_SECTOR &&
           file_.Read(Offset(sector) + (index % perSector) * sizeof entry, entry);
}

bool CompoundFile::FindStream(const std::string& name, DirectoryEntry& entry) {
    // Entries in order, each directory sector found from the last.
    uint32_t sector = header_.firstDirectorySector.Value();
    uint64_t perSector = sectorSize_ / sizeof entry;
    for (uint32_t index = 0; index < DIRECTORY_LIMIT && sector <= LAST_REGULAR_SECTOR; ++index) {
        // Index 0 uses the sector already at hand. This walk has no chainLimit_, so
        // DIRECTORY_LIMIT is what stops a looping directory chain.
        if (index > 0 && index % perSector == 0) sector = Next(sector);
        if (sector > LAST_REGULAR_SECTOR ||
            !file_.Read(Offset(sector) + (index % perSector) * sizeof entry, entry))
            return false;
        if (entry.objectType == STREAM_OBJECT && EntryName(entry) == name) return true;
    }
    return false;
}

std::string CompoundFile::Stream(const DirectoryEntry& entry, size_t limit) {
    uint64_t size = entry.streamSize.Value();
    if (shift_ == SECTOR_SHIFT_V3) size &= 0xFFFFFFFF;  // version 3 keeps 32 bits of it
    if (size < limit) limit = static_cast<size_t>(size);
    uint32_t cutoff = header_.miniStreamCutoff.Value();
    // The stream's full size decides, not the caller's limit: with a cutoff of 4096, 4095 bytes
    // lie in mini sectors and 4096 in regular ones.
    bool mini = size < (cutoff ? cutoff : DEFAULT_MINI_CUTOFF);
    if (mini && !haveRoot_) return "";
    std::string bytes;
    uint32_t sector = entry.startSector.Value();
    uint64_t unit = mini ? MINI_SECTOR : sectorSize_;
    for (uint64_t step = 0; bytes.size() < limit && sector <= LAST_REGULAR_SECTOR &&
                            step < chainLimit_ * (sectorSize_ / MINI_SECTOR);
         ++step) {
        uint64_t at = mini ? 0 : Offset(sector);
        if (mini) {  // the mini sector's place in the mini stream, a chain of its own
            // With 512-byte sectors, mini sector 10 starts at byte 640 of the mini stream: one
            // link along, then 128 bytes in. MINI_SECTOR's 64 bits keep the product from
            // overflowing.
            uint32_t container = Along(miniStream_, sector * MINI_SECTOR / sectorSize_);
            if (container > LAST_REGULAR_SECTOR) break;
            at = Offset(container) + sector * MINI_SECTOR % sectorSize_;
        }
        std::vector<uint8_t> part = file_.Block(at, std::min<uint64_t>(unit, limit - bytes.size()));
        if (part.empty()) break;
        bytes.append(part.begin(), part.end());
        sector = mini ? NextMini(sector) : Next(sector);
    }
    return bytes;
}

}  // namespace qvrc
