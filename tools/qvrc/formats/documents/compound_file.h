// OLE compound files as their published format lays them out: the header,
// the directory, and the streams, read through the allocation tables (the
// FAT, and the mini FAT for small streams). Every chain is walked a
// bounded number of steps, so a loop in a table ends the read.
#pragma once

#include <cstdint>
#include <string>

#include "read/layout.h"
#include "read/reader.h"

namespace qvrc {

constexpr char COMPOUND_SIGNATURE[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr uint16_t SECTOR_SHIFT_V3 = 9;   // 512-byte sectors
constexpr uint16_t SECTOR_SHIFT_V4 = 12;  // 4096-byte sectors

struct CompoundHeader {
    char signature[8];
    uint8_t classId[16];
    Le16 minorVersion, majorVersion, byteOrder, sectorShift, miniSectorShift;
    uint8_t reserved[6];
    Le32 directorySectors, fatSectors, firstDirectorySector, transaction, miniStreamCutoff;
    Le32 firstMiniFatSector, miniFatSectors, firstDifatSector, difatSectors;
    Le32 difat[109];
};
static_assert(sizeof(CompoundHeader) == 512);
static_assert(offsetof(CompoundHeader, sectorShift) == 0x1E);
static_assert(offsetof(CompoundHeader, firstDirectorySector) == 0x30);
static_assert(offsetof(CompoundHeader, firstMiniFatSector) == 0x3C);

struct DirectoryEntry {
    Le16 name[32];    // UTF-16, NUL-terminated
    Le16 nameLength;  // in bytes, the NUL included
    uint8_t objectType, colour;
    Le32 leftSibling, rightSibling, child;
    uint8_t classId[16];
    Le32 stateBits;
    Le64 created, modified;
    Le32 startSector;
    Le64 streamSize;
};
static_assert(sizeof(DirectoryEntry) == 128);
static_assert(offsetof(DirectoryEntry, nameLength) == 0x40);
static_assert(offsetof(DirectoryEntry, classId) == 0x50);
static_assert(offsetof(DirectoryEntry, startSector) == 0x74);
static_assert(offsetof(DirectoryEntry, streamSize) == 0x78);

// An entry's name, its characters beyond ASCII as '?'.
std::string EntryName(const DirectoryEntry& entry);

class CompoundFile {
public:
    // `header` read whole, with a sector size of 512 or 4096 bytes.
    CompoundFile(Reader& file, const CompoundHeader& header);

    // The `index`th entry of the directory, in its sectors' order.
    bool Entry(uint32_t index, DirectoryEntry& entry);
    // The first stream named `name`, among the directory's first entries.
    bool FindStream(const std::string& name, DirectoryEntry& entry);
    // Up to `limit` bytes of a stream, fewer when its chain ends early.
    std::string Stream(const DirectoryEntry& entry, size_t limit);

private:
    uint32_t Next(uint32_t sector);      // in the FAT
    uint32_t NextMini(uint32_t sector);  // in the mini FAT
    // The sector `steps` links along the chain from `start`.
    uint32_t Along(uint32_t start, uint64_t steps);
    uint64_t Offset(uint32_t sector) const { return (uint64_t(sector) + 1) << shift_; }

    Reader& file_;
    const CompoundHeader& header_;
    uint16_t shift_;
    uint64_t sectorSize_, chainLimit_;
    uint32_t miniStream_ = 0;  // the root entry's first sector
    bool haveRoot_ = false;
};

}  // namespace qvrc
