// File system images: ISO 9660, NTFS, exFAT, FAT12/16/32 and ext2/3/4, by
// their boot records or superblocks: label and size first.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "report/fields.h"
#include "formats/disks/file_systems.h"
#include "formats/formats.h"

namespace qvrc {
namespace {

// ISO 9660: volume descriptors from sector 16 on, 2048 bytes each.
constexpr uint64_t ISO_SECTOR = 2048, ISO_FIRST_DESCRIPTOR = 16 * ISO_SECTOR;
constexpr uint64_t ISO_TYPE = 0, ISO_IDENTIFIER = 1, ISO_VOLUME_ID = 40, ISO_VOLUME_ID_WIDTH = 32;
constexpr uint64_t ISO_VOLUME_BLOCKS = 80, ISO_ESCAPES = 88, ISO_BLOCK_SIZE = 128;
constexpr uint64_t ISO_APPLICATION = 574, ISO_APPLICATION_WIDTH = 128, ISO_CREATED = 813;
constexpr uint64_t ISO_BOOT_SYSTEM = 7;
constexpr uint8_t ISO_BOOT_RECORD = 0, ISO_PRIMARY = 1, ISO_SUPPLEMENTARY = 2, ISO_TERMINATOR = 255;
constexpr int ISO_DESCRIPTOR_LIMIT = 32;

// UDF: the anchor at block 256 points to the volume descriptor sequence,
// whose descriptors each start with a checksummed tag.
constexpr uint64_t UDF_ANCHOR_BLOCK = 256;
constexpr uint64_t UDF_BLOCK_SIZES[] = {512, 1024, 2048, 4096};
constexpr uint64_t UDF_TAG_CHECKSUM = 4, UDF_TAG_LOCATION = 12, UDF_TAG_SIZE = 16;
constexpr uint64_t UDF_SEQUENCE_LENGTH = 16, UDF_SEQUENCE_LOCATION = 20;
constexpr uint64_t UDF_VOLUME_ID = 24, UDF_VOLUME_ID_WIDTH = 32;                 // primary volume descriptor
constexpr uint64_t UDF_PARTITION_START = 188, UDF_PARTITION_LENGTH = 192;        // partition descriptor
constexpr uint64_t UDF_LOGICAL_ID = 84, UDF_LOGICAL_ID_WIDTH = 128, UDF_DOMAIN = 216,
                   UDF_DOMAIN_NAME = 217, UDF_DOMAIN_REVISION = 240;             // logical volume descriptor
constexpr uint16_t UDF_PRIMARY = 1, UDF_ANCHOR = 2, UDF_PARTITION = 5, UDF_LOGICAL = 6, UDF_TERMINATOR = 8;
constexpr uint8_t UDF_8BIT = 8, UDF_16BIT = 16;
constexpr char UDF_DOMAIN_OSTA[] = "*OSTA UDF Compliant";
constexpr uint64_t UDF_DESCRIPTOR_LIMIT = 64;

// The BIOS parameter block shared by FAT and NTFS boot sectors.
constexpr uint64_t BPB_OEM = 3, BPB_BYTES_PER_SECTOR = 11, BPB_SECTORS_PER_CLUSTER = 13,
                   BPB_RESERVED = 14, BPB_FATS = 16, BPB_ROOT_ENTRIES = 17, BPB_SECTORS16 = 19,
                   BPB_MEDIA = 21, BPB_FAT_SIZE16 = 22, BPB_SECTORS32 = 32, BPB_FAT_SIZE32 = 36;
constexpr uint64_t FAT16_SIGNATURE = 38, FAT16_SERIAL = 39, FAT16_LABEL = 43;
constexpr uint64_t FAT32_SIGNATURE = 66, FAT32_SERIAL = 67, FAT32_LABEL = 71;
constexpr uint8_t EXTENDED_BOOT_SIGNATURE = 0x29;
constexpr uint32_t FAT12_CLUSTER_LIMIT = 4085, FAT16_CLUSTER_LIMIT = 65525;

// NTFS: the boot sector's own fields, and the $Volume file's name attribute.
constexpr uint64_t NTFS_SECTORS = 40, NTFS_MFT_CLUSTER = 48, NTFS_RECORD_SIZE = 64, NTFS_SERIAL = 72;
constexpr uint64_t MFT_UPDATE_OFFSET = 4, MFT_UPDATE_COUNT = 6, MFT_FIRST_ATTRIBUTE = 20;
constexpr uint64_t ATTRIBUTE_LENGTH = 4, ATTRIBUTE_NONRESIDENT = 8, ATTRIBUTE_VALUE_LENGTH = 16,
                   ATTRIBUTE_VALUE_OFFSET = 20;
constexpr uint32_t ATTRIBUTE_VOLUME_NAME = 0x60, ATTRIBUTE_VOLUME_INFORMATION = 0x70, ATTRIBUTE_END = 0xFFFFFFFF;
constexpr uint64_t VOLUME_FILE = 3;
constexpr uint32_t MFT_RECORD_LIMIT = 64 * 1024;

// exFAT boot sector, and the volume label entry of its root directory.
constexpr uint64_t EXFAT_VOLUME_LENGTH = 72, EXFAT_HEAP_OFFSET = 88, EXFAT_ROOT_CLUSTER = 96,
                   EXFAT_SERIAL = 100, EXFAT_REVISION = 104, EXFAT_SECTOR_SHIFT = 108,
                   EXFAT_CLUSTER_SHIFT = 109;
constexpr uint64_t EXFAT_ENTRY_SIZE = 32, EXFAT_LABEL_LENGTH = 1, EXFAT_LABEL = 2;
constexpr uint8_t EXFAT_LABEL_ENTRY = 0x83, EXFAT_END_OF_DIRECTORY = 0x00;
constexpr uint32_t EXFAT_ENTRY_LIMIT = 2048;

// ext2/3/4 superblock, 1024 bytes into the volume.
constexpr uint64_t EXT_SUPERBLOCK = 1024;
constexpr uint64_t EXT_INODES = 0, EXT_BLOCKS_LOW = 4, EXT_LOG_BLOCK_SIZE = 24, EXT_BLOCKS_PER_GROUP = 32,
                   EXT_MAGIC = 56, EXT_REVISION = 76, EXT_COMPAT = 92, EXT_INCOMPAT = 96, EXT_UUID = 104,
                   EXT_LABEL = 120, EXT_BLOCKS_HIGH = 0x150;
constexpr uint16_t EXT_MAGIC_VALUE = 0xEF53;
constexpr uint32_t COMPAT_HAS_JOURNAL = 0x4;
constexpr uint32_t INCOMPAT_EXTENTS = 0x40, INCOMPAT_64BIT = 0x80, INCOMPAT_FLEX_BG = 0x200;

void CheckSize(Reader& file, uint64_t size, Report& report) {
    if (size > file.Size()) report.Problem("image is shorter than its " + SizeText(size) + " file system (truncated?)");
}

std::string Label(const std::string& label) { return label.empty() ? "no label" : "label " + Quoted(label); }

std::string IsoDate(Reader& file, uint64_t at) {
    std::string d = FieldText(file, at, 14, 14);
    if (d.size() != 14 || d.find_first_not_of("0123456789") != std::string::npos || d == "00000000000000") return "";
    return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " + d.substr(8, 2) + ":" +
           d.substr(10, 2) + ":" + d.substr(12, 2);
}

// UDF's volume recognition sequence: "BEA01", then "NSR02" or "NSR03", in
// the sectors from 16 on.
bool HasUdf(Reader& file) {
    for (int i = 0; i < ISO_DESCRIPTOR_LIMIT; ++i) {
        uint64_t at = ISO_FIRST_DESCRIPTOR + uint64_t(i) * ISO_SECTOR + ISO_IDENTIFIER;
        if (file.Matches(at, "NSR02", 5) || file.Matches(at, "NSR03", 5)) return true;
    }
    return false;
}

// A descriptor's tag: its identifier, the block it says it lies in, and
// the checksum of its other bytes.
bool UdfTag(Reader& file, uint64_t at, uint16_t id, uint64_t block) {
    if (!file.Has(at, UDF_TAG_SIZE) || file.U16(at) != id || file.U32(at + UDF_TAG_LOCATION) != block) return false;
    uint8_t sum = 0;
    for (uint64_t i = 0; i < UDF_TAG_SIZE; ++i)
        if (i != UDF_TAG_CHECKSUM) sum = static_cast<uint8_t>(sum + file.U8(at + i));
    return sum == file.U8(at + UDF_TAG_CHECKSUM);
}

// A "dstring": a compression byte, the characters, and their byte count last.
std::string UdfText(Reader& file, uint64_t at, uint64_t width) {
    uint8_t used = file.U8(at + width - 1), compression = file.U8(at);
    if (used < 2 || used > width - 1) return "";
    if (compression == UDF_8BIT) return FieldText(file, at + 1, used - 1u);
    if (compression == UDF_16BIT) return Utf16Text(file, at + 1, used - 1u, true);
    return "";
}

struct UdfVolume {
    uint64_t block = 0;  // the sector size the anchor was found with
    std::string primaryLabel, logicalLabel, revision;
    uint64_t partitionEnd = 0, partitionBlocks = 0;
};

void ReadUdfLogical(Reader& file, uint64_t at, UdfVolume& volume) {
    volume.logicalLabel = UdfText(file, at + UDF_LOGICAL_ID, UDF_LOGICAL_ID_WIDTH);
    uint16_t revision = file.U16(at + UDF_DOMAIN_REVISION);
    if (file.Matches(at + UDF_DOMAIN_NAME, UDF_DOMAIN_OSTA) && revision >= 0x100 && revision < 0x300) {
        char text[8];
        std::snprintf(text, sizeof text, "%X.%02X", revision >> 8, revision & 0xFF);
        volume.revision = text;
    }
}

// The main volume descriptor sequence; false when a descriptor in it is damaged.
bool ReadUdfSequence(Reader& file, UdfVolume& volume) {
    uint64_t anchor = UDF_ANCHOR_BLOCK * volume.block;
    uint64_t first = file.U32(anchor + UDF_SEQUENCE_LOCATION);
    uint64_t count = std::min(file.U32(anchor + UDF_SEQUENCE_LENGTH) / volume.block, UDF_DESCRIPTOR_LIMIT);
    for (uint64_t number = first; number < first + count; ++number) {
        uint64_t at = number * volume.block;
        uint16_t id = file.U16(at);
        if (!UdfTag(file, at, id, number)) return false;
        if (id == UDF_TERMINATOR) break;
        if (id == UDF_PRIMARY) volume.primaryLabel = UdfText(file, at + UDF_VOLUME_ID, UDF_VOLUME_ID_WIDTH);
        if (id == UDF_LOGICAL) ReadUdfLogical(file, at, volume);
        if (id == UDF_PARTITION) {
            volume.partitionBlocks = file.U32(at + UDF_PARTITION_LENGTH);
            volume.partitionEnd = file.U32(at + UDF_PARTITION_START) + volume.partitionBlocks;
        }
    }
    return true;
}

bool IdentifyUdf(Reader& file, Report& report) {
    if (!file.Matches(ISO_FIRST_DESCRIPTOR + ISO_IDENTIFIER, "BEA01", 5) || !HasUdf(file)) return false;
    UdfVolume volume;
    for (uint64_t size : UDF_BLOCK_SIZES)
        if (!volume.block && UdfTag(file, UDF_ANCHOR_BLOCK * size, UDF_ANCHOR, UDF_ANCHOR_BLOCK)) volume.block = size;
    if (!volume.block) {
        report.Add(LineKind::Format, "UDF file system");
        report.Problem("UDF anchor volume descriptor missing or damaged");
        return true;
    }
    bool whole = ReadUdfSequence(file, volume);
    std::string label = volume.logicalLabel.empty() ? volume.primaryLabel : volume.logicalLabel;
    std::string line = "UDF " + (volume.revision.empty() ? "" : volume.revision + " ") + "file system";
    if (whole || !label.empty()) line += ", " + Label(label);
    if (volume.partitionBlocks) line += ", " + SizeText(volume.partitionBlocks * volume.block) + " partition";
    report.Add(LineKind::Format, line + ", blocks of " + SizeText(volume.block));
    if (!whole) report.Problem("UDF volume descriptor sequence damaged or past the end of the image");
    if (!file.Has(0, volume.partitionEnd * volume.block))
        report.Problem("UDF partition extends past the end of the image");
    return true;
}

bool IdentifyIso9660(Reader& file, Report& report) {
    if (!file.Matches(ISO_FIRST_DESCRIPTOR + ISO_IDENTIFIER, "CD001", 5)) return IdentifyUdf(file, report);
    bool joliet = false, bootable = false;
    uint64_t primary = 0;
    for (int i = 0; i < ISO_DESCRIPTOR_LIMIT; ++i) {
        uint64_t at = ISO_FIRST_DESCRIPTOR + uint64_t(i) * ISO_SECTOR;
        if (!file.Matches(at + ISO_IDENTIFIER, "CD001", 5)) break;
        uint8_t type = file.U8(at + ISO_TYPE);
        if (type == ISO_TERMINATOR) break;
        if (type == ISO_PRIMARY && !primary) primary = at;
        if (type == ISO_BOOT_RECORD && file.Matches(at + ISO_BOOT_SYSTEM, "EL TORITO SPECIFICATION", 23))
            bootable = true;
        if (type == ISO_SUPPLEMENTARY && file.Matches(at + ISO_ESCAPES, "%/", 2)) joliet = true;
    }
    if (!primary || !file.Has(primary, ISO_SECTOR)) {
        report.Add(LineKind::Format, "ISO 9660 CD-ROM file system");
        report.Problem("primary volume descriptor missing or truncated");
        return true;
    }
    uint64_t size = uint64_t(file.U32(primary + ISO_VOLUME_BLOCKS)) * file.U16(primary + ISO_BLOCK_SIZE);
    std::string line = "ISO 9660 CD-ROM file system, " +
                       Label(FieldText(file, primary + ISO_VOLUME_ID, ISO_VOLUME_ID_WIDTH)) + ", " + SizeText(size);
    if (joliet) line += ", Joliet";
    if (HasUdf(file)) line += ", UDF";
    if (bootable) line += ", bootable (El Torito)";
    report.Add(LineKind::Format, line);
    std::string created = IsoDate(file, primary + ISO_CREATED);
    std::string application = FieldText(file, primary + ISO_APPLICATION, ISO_APPLICATION_WIDTH, 60);
    std::string detail = created.empty() ? "" : "created " + created;
    if (!application.empty()) detail += (detail.empty() ? "" : ", ") + std::string("by ") + Quoted(application);
    if (!detail.empty()) report.Add(LineKind::Detail, detail);
    CheckSize(file, size, report);
    return true;
}

bool PowerOfTwo(uint64_t value) { return value && !(value & (value - 1)); }

// One MFT record, its update sequence applied, into `record`.
bool ReadMftRecord(Reader& file, uint64_t at, uint32_t size, std::vector<uint8_t>& record) {
    record = file.Block(at, size);
    if (record.size() != size || std::string(record.begin(), record.begin() + 4) != "FILE") return false;
    uint16_t offset = record[MFT_UPDATE_OFFSET] | record[MFT_UPDATE_OFFSET + 1] << 8;
    uint16_t count = record[MFT_UPDATE_COUNT] | record[MFT_UPDATE_COUNT + 1] << 8;
    for (uint32_t i = 1; i < count; ++i) {
        uint64_t from = offset + 2ull * i, to = 512ull * i - 2;
        if (from + 2 > size || to + 2 > size) return false;
        record[to] = record[from], record[to + 1] = record[from + 1];
    }
    return true;
}

void NtfsVolumeFile(Reader& file, uint64_t at, uint32_t size, std::string& label, std::string& version) {
    std::vector<uint8_t> record;
    if (!ReadMftRecord(file, at, size, record)) return;
    MemorySource source(record);
    Reader r(source);
    for (uint64_t a = r.U16(MFT_FIRST_ATTRIBUTE); r.Has(a, 24);) {
        uint32_t type = r.U32(a), length = r.U32(a + ATTRIBUTE_LENGTH);
        if (type == ATTRIBUTE_END || length < 24) return;
        if (r.U8(a + ATTRIBUTE_NONRESIDENT) == 0) {
            uint64_t value = a + r.U16(a + ATTRIBUTE_VALUE_OFFSET);
            uint32_t valueLength = r.U32(a + ATTRIBUTE_VALUE_LENGTH);
            if (type == ATTRIBUTE_VOLUME_NAME) label = Utf16Text(r, value, valueLength, false, 40);
            if (type == ATTRIBUTE_VOLUME_INFORMATION && r.Has(value, 10))
                version = std::to_string(r.U8(value + 8)) + "." + std::to_string(r.U8(value + 9));
        }
        a += length;
    }
}

// What an NTFS boot sector says; its label lies in the MFT, further on.
struct NtfsBoot {
    uint64_t size = 0, cluster = 0, recordSize = 0, mft = 0;
};

bool ReadNtfsBoot(Reader& file, NtfsBoot& boot) {
    if (!file.Matches(BPB_OEM, "NTFS    ", 8)) return false;
    uint32_t sectorSize = file.U16(BPB_BYTES_PER_SECTOR);
    uint8_t perCluster = file.U8(BPB_SECTORS_PER_CLUSTER);
    if (perCluster > 0x80 && 256 - perCluster > 21) return false;  // clusters of at most 2 MiB
    uint64_t cluster = perCluster > 0x80 ? 1ull << (256 - perCluster) : uint64_t(perCluster) * sectorSize;
    if (!PowerOfTwo(sectorSize) || sectorSize < 256 || !PowerOfTwo(cluster) || cluster > (1u << 21)) return false;
    boot.cluster = cluster;
    boot.size = file.U64(NTFS_SECTORS) * sectorSize;
    int8_t recordCode = static_cast<int8_t>(file.U8(NTFS_RECORD_SIZE));
    boot.recordSize = recordCode < 0 ? (-recordCode < 32 ? 1ull << -recordCode : 0) : recordCode * cluster;
    boot.mft = file.U64(NTFS_MFT_CLUSTER);
    return true;
}

bool IdentifyNtfs(Reader& file, Report& report) {
    NtfsBoot boot;
    if (!ReadNtfsBoot(file, boot)) return false;
    uint64_t size = boot.size, cluster = boot.cluster, recordSize = boot.recordSize;
    std::string label, version;
    if (recordSize >= 512 && recordSize <= MFT_RECORD_LIMIT && boot.mft < UINT64_MAX / cluster / 2)
        NtfsVolumeFile(file, boot.mft * cluster + VOLUME_FILE * recordSize, static_cast<uint32_t>(recordSize), label,
                       version);
    std::string line = "NTFS file system, " + Label(label) + ", " + SizeText(size) + ", clusters of " + SizeText(cluster);
    if (!version.empty()) line += ", version " + version;
    report.Add(LineKind::Format, line);
    report.Add(LineKind::Detail, "volume serial " + Hex(file.U64(NTFS_SERIAL)));
    if (label.empty() && version.empty()) report.Problem("$Volume record missing or damaged");
    CheckSize(file, size, report);
    return true;
}

std::string ExfatLabel(Reader& file, uint64_t directory) {
    for (uint32_t i = 0; i < EXFAT_ENTRY_LIMIT; ++i) {
        uint64_t at = directory + uint64_t(i) * EXFAT_ENTRY_SIZE;
        if (!file.Has(at, EXFAT_ENTRY_SIZE)) return "";
        uint8_t type = file.U8(at);
        if (type == EXFAT_END_OF_DIRECTORY) return "";
        if (type == EXFAT_LABEL_ENTRY) {
            uint8_t characters = file.U8(at + EXFAT_LABEL_LENGTH);
            return Utf16Text(file, at + EXFAT_LABEL, characters > 11 ? 22 : characters * 2u, false, 11);
        }
    }
    return "";
}

// What an exFAT boot sector says; its label lies in the root directory.
struct ExfatBoot {
    uint64_t size = 0, sector = 0, cluster = 0;
};

bool ReadExfatBoot(Reader& file, ExfatBoot& boot) {
    if (!file.Matches(BPB_OEM, "EXFAT   ", 8)) return false;
    uint8_t sectorShift = file.U8(EXFAT_SECTOR_SHIFT), clusterShift = file.U8(EXFAT_CLUSTER_SHIFT);
    if (sectorShift < 9 || sectorShift > 12 || clusterShift > 25 - sectorShift) return false;
    boot.sector = 1ull << sectorShift;
    boot.cluster = boot.sector << clusterShift;
    uint64_t length = file.U64(EXFAT_VOLUME_LENGTH);
    boot.size = length <= UINT64_MAX >> sectorShift ? length << sectorShift : UINT64_MAX;
    return true;
}

bool IdentifyExfat(Reader& file, Report& report) {
    ExfatBoot boot;
    if (!ReadExfatBoot(file, boot)) return false;
    uint64_t size = boot.size, sector = boot.sector, cluster = boot.cluster;
    uint64_t root = file.U32(EXFAT_ROOT_CLUSTER);
    std::string label;
    if (root >= 2)
        label = ExfatLabel(file, uint64_t(file.U32(EXFAT_HEAP_OFFSET)) * sector + (root - 2) * cluster);
    uint16_t revision = file.U16(EXFAT_REVISION);
    report.Add(LineKind::Format, "exFAT file system, " + Label(label) + ", " + SizeText(size) + ", " +
                                     "clusters of " + SizeText(cluster) + ", revision " + std::to_string(revision >> 8) +
                                     "." + std::to_string(revision & 0xFF));
    report.Add(LineKind::Detail, "volume serial " + Hex(file.U32(EXFAT_SERIAL)));
    CheckSize(file, size, report);
    return true;
}

// A FAT boot sector has no magic of its own: its parameter block must
// hold values that exist.
bool PlausibleFat(Reader& file) {
    uint8_t jump = file.U8(0);
    if ((jump != 0xEB || file.U8(2) != 0x90) && jump != 0xE9) return false;
    uint16_t sector = file.U16(BPB_BYTES_PER_SECTOR);
    uint8_t perCluster = file.U8(BPB_SECTORS_PER_CLUSTER), fats = file.U8(BPB_FATS), media = file.U8(BPB_MEDIA);
    return (sector == 512 || sector == 1024 || sector == 2048 || sector == 4096) && PowerOfTwo(perCluster) &&
           file.U16(BPB_RESERVED) != 0 && (fats == 1 || fats == 2) && (media == 0xF0 || media >= 0xF8) &&
           (file.U16(BPB_SECTORS16) != 0 || file.U32(BPB_SECTORS32) != 0);
}

// What a FAT boot sector says, label and serial included.
struct FatBoot {
    const char* kind = "";
    std::string label;
    uint64_t size = 0, cluster = 0;
    bool extended = false, tooManyClusters = false;
    uint32_t serial = 0;
};

bool ReadFatBoot(Reader& file, FatBoot& boot) {
    if (!file.Has(0, 512) || !PlausibleFat(file)) return false;
    uint64_t sector = file.U16(BPB_BYTES_PER_SECTOR), perCluster = file.U8(BPB_SECTORS_PER_CLUSTER);
    uint64_t sectors = file.U16(BPB_SECTORS16) ? file.U16(BPB_SECTORS16) : file.U32(BPB_SECTORS32);
    uint64_t fatSize = file.U16(BPB_FAT_SIZE16) ? file.U16(BPB_FAT_SIZE16) : file.U32(BPB_FAT_SIZE32);
    uint64_t rootSectors = (file.U16(BPB_ROOT_ENTRIES) * 32ull + sector - 1) / sector;
    uint64_t overhead = file.U16(BPB_RESERVED) + file.U8(BPB_FATS) * fatSize + rootSectors;
    if (fatSize == 0 || overhead >= sectors) return false;
    uint64_t clusters = (sectors - overhead) / perCluster;
    bool fat32 = file.U16(BPB_FAT_SIZE16) == 0;
    boot.kind = fat32 ? "FAT32" : clusters < FAT12_CLUSTER_LIMIT ? "FAT12" : "FAT16";
    boot.size = sectors * sector;
    boot.cluster = perCluster * sector;
    boot.extended = file.U8(fat32 ? FAT32_SIGNATURE : FAT16_SIGNATURE) == EXTENDED_BOOT_SIGNATURE;
    if (boot.extended) {
        boot.label = FieldText(file, fat32 ? FAT32_LABEL : FAT16_LABEL, 11);
        boot.serial = file.U32(fat32 ? FAT32_SERIAL : FAT16_SERIAL);
    }
    if (boot.label == "NO NAME") boot.label.clear();
    boot.tooManyClusters = !fat32 && clusters >= FAT16_CLUSTER_LIMIT;
    return true;
}

bool IdentifyFat(Reader& file, Report& report) {
    FatBoot boot;
    if (!ReadFatBoot(file, boot)) return false;
    report.Add(LineKind::Format, std::string(boot.kind) + " file system, " + Label(boot.label) + ", " +
                                     SizeText(boot.size) + ", " + "clusters of " + SizeText(boot.cluster));
    if (boot.extended) {
        char text[16];
        std::snprintf(text, sizeof text, "%04X-%04X", boot.serial >> 16, boot.serial & 0xFFFF);
        report.Add(LineKind::Detail, std::string("volume serial ") + text);
    }
    if (boot.tooManyClusters) report.Problem("more clusters than FAT16 can address");
    CheckSize(file, boot.size, report);
    return true;
}

// A UUID stored byte by byte, as ext stores it.
std::string UuidText(Reader& file, uint64_t at) {
    std::string text;
    char hex[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", file.U8(at + i));
        text += hex;
        if (i == 3 || i == 5 || i == 7 || i == 9) text += '-';
    }
    return text;
}

// What an ext superblock says.
struct ExtSuperblock {
    const char* kind = "";
    std::string label;
    uint64_t size = 0, block = 0;
};

// The superblock's magic is two bytes: the rest of it must fit too.
bool ReadExtSuperblock(Reader& file, ExtSuperblock& ext) {
    uint64_t sb = EXT_SUPERBLOCK;
    if (file.U16(sb + EXT_MAGIC) != EXT_MAGIC_VALUE || !file.Has(sb, 1024)) return false;
    uint32_t logBlock = file.U32(sb + EXT_LOG_BLOCK_SIZE);
    if (logBlock > 6 || file.U32(sb + EXT_INODES) == 0 || file.U32(sb + EXT_BLOCKS_PER_GROUP) == 0 ||
        file.U32(sb + EXT_REVISION) > 1)
        return false;
    uint64_t block = 1024ull << logBlock;
    uint32_t compat = file.U32(sb + EXT_COMPAT), incompat = file.U32(sb + EXT_INCOMPAT);
    uint64_t blocks = file.U32(sb + EXT_BLOCKS_LOW);
    if (incompat & INCOMPAT_64BIT) blocks |= uint64_t(file.U32(sb + EXT_BLOCKS_HIGH)) << 32;
    ext.kind = (incompat & (INCOMPAT_EXTENTS | INCOMPAT_64BIT | INCOMPAT_FLEX_BG)) ? "ext4"
               : (compat & COMPAT_HAS_JOURNAL)                                     ? "ext3"
                                                                                   : "ext2";
    ext.size = blocks <= UINT64_MAX / block ? blocks * block : UINT64_MAX;
    ext.block = block;
    ext.label = FieldText(file, sb + EXT_LABEL, 16);
    return true;
}

bool IdentifyExt(Reader& file, Report& report) {
    ExtSuperblock ext;
    if (!ReadExtSuperblock(file, ext)) return false;
    report.Add(LineKind::Format, std::string(ext.kind) + " file system, " + Label(ext.label) + ", " +
                                     SizeText(ext.size) + ", blocks of " + SizeText(ext.block));
    report.Add(LineKind::Detail, "UUID " + UuidText(file, EXT_SUPERBLOCK + EXT_UUID));
    CheckSize(file, ext.size, report);
    return true;
}

// `FAT16 "EFI"`, or the kind alone when it has no label.
std::string Brief(const char* kind, const std::string& label) {
    return label.empty() ? kind : std::string(kind) + " " + Quoted(label);
}

}  // namespace

VolumeBrief FileSystemBrief(Reader& volume) {
    NtfsBoot ntfs;
    ExfatBoot exfat;
    FatBoot fat;
    ExtSuperblock ext;
    if (ReadNtfsBoot(volume, ntfs)) return {"NTFS", ntfs.size};
    if (ReadExfatBoot(volume, exfat)) return {"exFAT", exfat.size};
    if (ReadFatBoot(volume, fat)) return {Brief(fat.kind, fat.label), fat.size};
    if (ReadExtSuperblock(volume, ext)) return {Brief(ext.kind, ext.label), ext.size};
    return {};
}

bool IdentifyFileSystem(Reader& file, Report& report) {
    return IdentifyIso9660(file, report) || IdentifyNtfs(file, report) || IdentifyExfat(file, report) ||
           IdentifyFat(file, report) || IdentifyExt(file, report);
}

}  // namespace qvrc
