// ext2, ext3 and ext4 volumes, by their superblock: the kind from its
// features, label, size and block size, and the UUID.
#include <string>

#include "fields/fields.h"
#include "formats/disks/volume_layouts.h"
#include "formats/disks/volumes.h"

namespace qvrc {
namespace {

constexpr uint32_t EXT_LOG_BLOCK_LIMIT = 6;  // blocks of at most 64 KiB
constexpr uint32_t EXT_REVISION_LAST = 1;

const char* ExtKind(uint32_t compat, uint32_t incompat) {
    if (incompat & (EXT_INCOMPAT_EXTENTS | EXT_INCOMPAT_64BIT | EXT_INCOMPAT_FLEX_BG))
        return "ext4";
    return compat & EXT_COMPAT_HAS_JOURNAL ? "ext3" : "ext2";
}

}  // namespace

// The superblock's magic is two bytes: the rest of it must fit too.
bool ReadExtSuperblock(TextPolicy texts, Reader& file, ExtVolume& ext) {
    ExtSuperblock& sb = ext.record;
    if (!file.Has(EXT_SUPERBLOCK, EXT_SUPERBLOCK_SIZE) || !file.Read(EXT_SUPERBLOCK, sb) ||
        sb.magic.Value() != EXT_MAGIC)
        return false;
    uint32_t logBlock = sb.logBlockSize.Value();
    if (logBlock > EXT_LOG_BLOCK_LIMIT || sb.inodes.Value() == 0 ||
        sb.blocksPerGroup.Value() == 0 || sb.revision.Value() > EXT_REVISION_LAST)
        return false;
    uint64_t block = 1024ull << logBlock;
    uint32_t incompat = sb.incompat.Value();
    uint64_t blocks = sb.blocksLow.Value();
    if (incompat & EXT_INCOMPAT_64BIT) blocks |= uint64_t(sb.blocksHigh.Value()) << 32;
    ext.kind = ExtKind(sb.compat.Value(), incompat);
    ext.size = blocks <= UINT64_MAX / block ? blocks * block : UINT64_MAX;
    ext.block = block;
    ext.label = FieldText(texts, sb.label);
    return true;
}

bool IdentifyExt(Reader& file, Report& report) {
    ExtVolume ext;
    if (!ReadExtSuperblock(report.texts, file, ext)) return false;
    report.Add(LineKind::Format, std::string(ext.kind) + " file system, " + VolumeLabel(ext.label) +
                                     ", " + SizeText(ext.size) + ", blocks of " +
                                     SizeText(ext.block));
    report.Add(LineKind::Detail, "UUID " + UuidText(ext.record.uuid, HexCase::Lower));
    CheckVolumeSize(file, ext.size, report);
    return true;
}

}  // namespace qvrc
