// The boot records, superblocks and descriptors of the file systems named,
// as published: sizes and offsets pinned here, and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "read/layout.h"

namespace qvrc {

// ISO 9660: volume descriptors from sector 16 on, one sector each.
constexpr uint64_t ISO_SECTOR = 2048, ISO_FIRST_DESCRIPTOR = 16 * ISO_SECTOR;
constexpr uint8_t ISO_BOOT_RECORD = 0, ISO_PRIMARY = 1, ISO_SUPPLEMENTARY = 2, ISO_TERMINATOR = 255;

struct IsoDescriptor {
    uint8_t type;
    char identifier[5];  // "CD001"; UDF's recognition sequence: "BEA01", "NSR02", "NSR03"
    uint8_t version;
    char bootSystem[32];  // a boot record's; the others: a blank, then their system
    uint8_t unused1;
    char volumeId[32];  // primary
    uint8_t unused2[8];
    Le32 volumeBlocks;  // both-endian: the little-endian half
    Be32 volumeBlocksBig;
    char escapes[32];  // a supplementary descriptor's: "%/@", "%/C", "%/E" for Joliet
    uint8_t setAndSequence[8];
    Le16 blockSize;
    Be16 blockSizeBig;
    uint8_t pathTables[24];
    uint8_t rootRecord[34];
    char volumeSet[128], publisher[128], preparer[128];
    char application[128];
    char copyright[37], abstract[37], bibliographic[37];
    char created[17];
};
static_assert(offsetof(IsoDescriptor, bootSystem) == 7);
static_assert(offsetof(IsoDescriptor, volumeId) == 40);
static_assert(offsetof(IsoDescriptor, volumeBlocks) == 80);
static_assert(offsetof(IsoDescriptor, escapes) == 88);
static_assert(offsetof(IsoDescriptor, blockSize) == 128);
static_assert(offsetof(IsoDescriptor, application) == 574);
static_assert(offsetof(IsoDescriptor, created) == 813);
static_assert(sizeof(IsoDescriptor) == 830);

// UDF: every descriptor starts with a checksummed tag.
constexpr uint64_t UDF_ANCHOR_BLOCK = 256;
constexpr uint16_t UDF_PRIMARY = 1, UDF_ANCHOR = 2, UDF_PARTITION = 5, UDF_LOGICAL = 6,
                   UDF_TERMINATOR = 8;

struct UdfTag {
    Le16 identifier, version;
    uint8_t checksum, reserved;  // the checksum: of the tag's other fifteen bytes
    Le16 serial, crc, crcLength;
    Le32 location;  // the block the descriptor says it lies in
};
static_assert(sizeof(UdfTag) == 16);
static_assert(offsetof(UdfTag, checksum) == 4 && offsetof(UdfTag, location) == 12);

struct UdfAnchor {
    UdfTag tag;
    Le32 sequenceLength, sequenceLocation;  // the main volume descriptor sequence
};
static_assert(sizeof(UdfAnchor) == 24);

struct UdfPrimaryVolume {
    UdfTag tag;
    Le32 sequenceNumber, number;
    uint8_t volumeId[32];  // a dstring
};
static_assert(offsetof(UdfPrimaryVolume, volumeId) == 24 && sizeof(UdfPrimaryVolume) == 56);

struct UdfPartition {
    UdfTag tag;
    Le32 sequenceNumber;
    Le16 flags, number;
    uint8_t contents[32], contentsUse[128];
    Le32 accessType, start, length;
};
static_assert(offsetof(UdfPartition, start) == 188 && sizeof(UdfPartition) == 196);

struct UdfLogicalVolume {
    UdfTag tag;
    Le32 sequenceNumber;
    uint8_t characterSet[64];
    uint8_t volumeId[128];  // a dstring
    Le32 blockSize;
    uint8_t domainFlags;
    char domain[23];  // "*OSTA UDF Compliant"
    Le16 domainRevision;
    uint8_t domainSuffix[6];
};
static_assert(offsetof(UdfLogicalVolume, volumeId) == 84);
static_assert(offsetof(UdfLogicalVolume, domain) == 217);
static_assert(offsetof(UdfLogicalVolume, domainRevision) == 240);
static_assert(sizeof(UdfLogicalVolume) == 248);

// The BIOS parameter block that FAT and NTFS boot sectors share.
struct BiosParameterBlock {
    uint8_t jump[3];
    char oem[8];  // "NTFS    ", "EXFAT   ", or any name for FAT
    Le16 bytesPerSector;
    uint8_t sectorsPerCluster;
    Le16 reservedSectors;
    uint8_t fats;
    Le16 rootEntries, sectors16;
    uint8_t media;
    Le16 fatSize16, sectorsPerTrack, heads;
    Le32 hiddenSectors, sectors32;
};
static_assert(offsetof(BiosParameterBlock, bytesPerSector) == 11);
static_assert(offsetof(BiosParameterBlock, fats) == 16);
static_assert(offsetof(BiosParameterBlock, media) == 21);
static_assert(sizeof(BiosParameterBlock) == 36);

constexpr uint8_t EXTENDED_BOOT_SIGNATURE = 0x29;

// Behind the parameter block: FAT12/16's extended boot record, or FAT32's.
struct Fat16Extension {
    uint8_t drive, reserved, signature;
    Le32 serial;
    char label[11], type[8];
};
static_assert(sizeof(BiosParameterBlock) + offsetof(Fat16Extension, serial) == 39);
static_assert(sizeof(BiosParameterBlock) + offsetof(Fat16Extension, label) == 43);

struct Fat32Extension {
    Le32 fatSize32;
    Le16 flags, version;
    Le32 rootCluster;
    Le16 infoSector, backupSector;
    uint8_t reserved[12];
    Fat16Extension extended;  // the same fields, further on
};
static_assert(sizeof(BiosParameterBlock) + offsetof(Fat32Extension, extended) == 64);

struct FatBootSector {
    BiosParameterBlock bpb;
    union {
        Fat16Extension fat16;
        Fat32Extension fat32;
    };
};
static_assert(sizeof(FatBootSector) == 90);

// NTFS: the boot sector's own fields, then the MFT record and attributes.
struct NtfsBootSector {
    BiosParameterBlock bpb;
    uint8_t unused[4];
    Le64 sectors, mftCluster, mirrorCluster;
    uint8_t recordSize;  // clusters, or when negative, 2 to the power of minus it in bytes
    uint8_t pad1[3];
    uint8_t indexSize;
    uint8_t pad2[3];
    Le64 serial;
};
static_assert(offsetof(NtfsBootSector, sectors) == 40);
static_assert(offsetof(NtfsBootSector, mftCluster) == 48);
static_assert(offsetof(NtfsBootSector, recordSize) == 64);
static_assert(offsetof(NtfsBootSector, serial) == 72);

constexpr uint64_t NTFS_VOLUME_FILE = 3;  // $Volume's record number
constexpr uint32_t NTFS_VOLUME_NAME = 0x60, NTFS_VOLUME_INFORMATION = 0x70,
                   NTFS_ATTRIBUTE_END = 0xFFFFFFFF;
constexpr uint64_t NTFS_UPDATE_STRIDE = 512;  // a sequence number ends every 512 bytes

struct MftRecordHead {
    char magic[4];  // "FILE"
    Le16 updateOffset, updateCount;
    Le64 logSequence;
    Le16 sequence, links, firstAttribute, flags;
};
static_assert(offsetof(MftRecordHead, updateOffset) == 4);
static_assert(offsetof(MftRecordHead, firstAttribute) == 20 && sizeof(MftRecordHead) == 24);

struct ResidentAttribute {
    Le32 type, length;
    uint8_t nonResident, nameLength;
    Le16 nameOffset, flags, id;
    Le32 valueLength;
    Le16 valueOffset;
    uint8_t indexed, pad;
};
static_assert(offsetof(ResidentAttribute, valueLength) == 16);
static_assert(offsetof(ResidentAttribute, valueOffset) == 20 && sizeof(ResidentAttribute) == 24);

struct NtfsVolumeInformation {
    uint8_t reserved[8];
    uint8_t major, minor;
};
static_assert(sizeof(NtfsVolumeInformation) == 10);

// exFAT boot sector, and the volume label entry of its root directory.
struct ExfatBootSector {
    uint8_t jump[3];
    char name[8];  // "EXFAT   "
    uint8_t zero[53];
    Le64 partitionOffset, volumeLength;
    Le32 fatOffset, fatLength, heapOffset, clusterCount, rootCluster, serial;
    Le16 revision, flags;
    uint8_t sectorShift, clusterShift, fats, drive, percentInUse;
};
static_assert(offsetof(ExfatBootSector, volumeLength) == 72);
static_assert(offsetof(ExfatBootSector, heapOffset) == 88);
static_assert(offsetof(ExfatBootSector, rootCluster) == 96);
static_assert(offsetof(ExfatBootSector, revision) == 104);
static_assert(offsetof(ExfatBootSector, sectorShift) == 108);

constexpr uint8_t EXFAT_LABEL_ENTRY = 0x83, EXFAT_END_OF_DIRECTORY = 0x00;

struct ExfatLabelEntry {
    uint8_t type, characters;
    uint8_t label[22];  // up to eleven UTF-16 characters
    uint8_t reserved[8];
};
static_assert(sizeof(ExfatLabelEntry) == 32);

// ext2/3/4 superblock, 1024 bytes into the volume.
constexpr uint64_t EXT_SUPERBLOCK = 1024, EXT_SUPERBLOCK_SIZE = 1024;
constexpr uint16_t EXT_MAGIC = 0xEF53;
constexpr uint32_t EXT_COMPAT_HAS_JOURNAL = 0x4;
constexpr uint32_t EXT_INCOMPAT_EXTENTS = 0x40, EXT_INCOMPAT_64BIT = 0x80,
                   EXT_INCOMPAT_FLEX_BG = 0x200;

struct ExtSuperblock {
    Le32 inodes, blocksLow, reservedBlocks, freeBlocks, freeInodes, firstDataBlock;
    Le32 logBlockSize, logClusterSize, blocksPerGroup, clustersPerGroup, inodesPerGroup;
    Le32 mountTime, writeTime;
    Le16 mounts, maxMounts, magic, state, errors, minorRevision;
    Le32 checkTime, checkInterval, creatorOs, revision;
    Le16 reservedUid, reservedGid;
    Le32 firstInode;
    Le16 inodeSize, blockGroup;
    Le32 compat, incompat, readOnlyCompat;
    uint8_t uuid[16];
    char label[16];
    uint8_t lastMounted[64];
    uint8_t unused[136];  // allocation, journal and hash fields
    Le32 blocksHigh;      // with the 64-bit feature
};
static_assert(offsetof(ExtSuperblock, logBlockSize) == 24);
static_assert(offsetof(ExtSuperblock, blocksPerGroup) == 32);
static_assert(offsetof(ExtSuperblock, magic) == 56);
static_assert(offsetof(ExtSuperblock, revision) == 76);
static_assert(offsetof(ExtSuperblock, compat) == 92);
static_assert(offsetof(ExtSuperblock, uuid) == 104);
static_assert(offsetof(ExtSuperblock, label) == 120);
static_assert(offsetof(ExtSuperblock, blocksHigh) == 0x150);

}  // namespace qvrc
