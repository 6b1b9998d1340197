// Apple HFS and HFS+ (and HFSX) volumes, by the header 1 KiB in: the
// classic one's label, size and block size; HFS+'s size, block size and
// how many files and folders it holds.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/disks/disks.h"
#include "formats/disks/volumes.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr uint64_t HFS_HEADER = 1024;

// The classic master directory block.
struct HfsMasterDirectory {
    char signature[2];  // "BD"
    Be32 created, modified;
    Be16 attributes, files, bitmapStart, allocationPointer, blocks;
    Be32 blockSize, clumpSize;
    Be16 firstBlock;
    Be32 nextId;
    Be16 freeBlocks;
    uint8_t nameLength;
    char name[27];
};
static_assert(offsetof(HfsMasterDirectory, blocks) == 18 &&
              offsetof(HfsMasterDirectory, blockSize) == 20);
static_assert(offsetof(HfsMasterDirectory, nameLength) == 36 && sizeof(HfsMasterDirectory) == 64);

// The HFS+ volume header.
struct HfsPlusHeader {
    char signature[2];  // "H+", or "HX" for HFSX
    Be16 version;       // 4, or 5 for HFSX
    Be32 attributes;
    char lastMountedBy[4];
    Be32 journalInfo, created, modified, backedUp, checked;
    Be32 files, folders, blockSize, totalBlocks, freeBlocks;
};
static_assert(offsetof(HfsPlusHeader, files) == 32 && offsetof(HfsPlusHeader, totalBlocks) == 44);
constexpr uint16_t HFS_PLUS_VERSION = 4, HFSX_VERSION = 5;
constexpr uint32_t HFS_BLOCK_MIN = 512;

bool IdentifyClassic(Reader& file, const HfsMasterDirectory& mdb, Report& report) {
    uint32_t block = mdb.blockSize.Value();
    if (!HasSignature(mdb.signature, "BD") || block < HFS_BLOCK_MIN || block % HFS_BLOCK_MIN ||
        mdb.nameLength == 0 || mdb.nameLength > sizeof mdb.name)
        return false;
    std::string label = Printable(report.texts, std::string(mdb.name, mdb.nameLength), 27);
    // The allocation blocks start at a sector of their own; the alternate
    // directory block and a spare sector end the volume.
    constexpr uint64_t SECTOR = 512, VOLUME_END = 2 * SECTOR;
    uint64_t size =
        mdb.firstBlock.Value() * SECTOR + uint64_t(mdb.blocks.Value()) * block + VOLUME_END;
    report.Add(LineKind::Format, "HFS file system, " + VolumeLabel(label) + ", " + SizeText(size) +
                                     ", blocks of " + SizeText(block) + ", " +
                                     Plural(mdb.files.Value(), "file") + " in the root folder");
    CheckVolumeSize(file, size, report);
    return true;
}

}  // namespace

// Two bytes of signature are weak: the version and the block size must be
// ones the format has.
bool IdentifyHfs(Reader& file, Report& report) {
    HfsMasterDirectory mdb;
    HfsPlusHeader plus;
    if (!file.Read(HFS_HEADER, mdb) || !file.Read(HFS_HEADER, plus)) return false;
    std::string signature(plus.signature, 2);
    uint16_t version = plus.version.Value();
    uint32_t block = plus.blockSize.Value();
    bool wanted = (signature == "H+" && version == HFS_PLUS_VERSION) ||
                  (signature == "HX" && version == HFSX_VERSION);
    if (!wanted) return IdentifyClassic(file, mdb, report);
    if (!PowerOfTwo(block) || block < HFS_BLOCK_MIN) return false;
    uint64_t size = uint64_t(plus.totalBlocks.Value()) * block;
    report.Add(LineKind::Format, std::string(signature == "HX" ? "HFSX" : "HFS+") +
                                     " file system, " + SizeText(size) + ", blocks of " +
                                     SizeText(block) + ", " + Plural(plus.files.Value(), "file") +
                                     ", " + Plural(plus.folders.Value(), "folder"));
    report.Add(LineKind::Detail,
               "last mounted by " + Quoted(FieldText(report.texts, plus.lastMountedBy, 4)));
    CheckVolumeSize(file, size, report);
    return true;
}

}  // namespace qvrc
