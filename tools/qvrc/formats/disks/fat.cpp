// FAT12, FAT16 and FAT32 volumes: their boot sector has no magic of its
// own, so its parameter block must hold values that exist.
#include <cstdio>
#include <string>

#include "fields/fields.h"
#include "formats/disks/volume_layouts.h"
#include "formats/disks/volumes.h"

namespace qvrc {
namespace {

// Works out a volume's kind, size and cluster size from the counts in its boot sector.
// PlausibleFat screens the raw fields first, and ReadFatBoot depends on that because it divides by
// the sector size and by the sectors per cluster. IdentifyFat reports the result in full, while
// FileSystemBrief takes only the kind, label and size for a partition's line.
constexpr uint64_t FAT_BOOT_SECTOR = 512;
constexpr uint32_t FAT12_CLUSTER_LIMIT = 4085, FAT16_CLUSTER_LIMIT = 65525;
constexpr uint64_t FAT_DIRECTORY_ENTRY = 32;
constexpr uint8_t JUMP_SHORT = 0xEB, JUMP_NOP = 0x90, JUMP_NEAR = 0xE9;
constexpr uint8_t MEDIA_REMOVABLE = 0xF0, MEDIA_FIRST_FIXED = 0xF8;

bool PlausibleFat(const BiosParameterBlock& bpb) {
    uint8_t jump = bpb.jump[0];
    // A short jump is two bytes and is padded with a NOP, so its third byte is tested too; a near
    // jump fills all three with opcode and offset.
    if ((jump != JUMP_SHORT || bpb.jump[2] != JUMP_NOP) && jump != JUMP_NEAR) return false;
    uint16_t sector = bpb.bytesPerSector.Value();
    uint8_t perCluster = bpb.sectorsPerCluster, fats = bpb.fats, media = bpb.media;
    // PowerOfTwo refuses zero, so no later division by the cluster's sectors can fail.
    return (sector == 512 || sector == 1024 || sector == 2048 || sector == 4096) &&
           PowerOfTwo(perCluster) && bpb.reservedSectors.Value() != 0 && (fats == 1 || fats == 2) &&
           (media == MEDIA_REMOVABLE || media >= MEDIA_FIRST_FIXED) &&
           (bpb.sectors16.Value() != 0 || bpb.sectors32.Value() != 0);
}

}  // namespace

bool ReadFatBoot(TextPolicy texts, Reader& file, FatBoot& boot) {
    FatBootSector sector;
    if (!file.Has(0, FAT_BOOT_SECTOR) || !file.Read(0, sector) || !PlausibleFat(sector.bpb))
        return false;
    const BiosParameterBlock& bpb = sector.bpb;
    uint64_t bytes = bpb.bytesPerSector.Value(), perCluster = bpb.sectorsPerCluster;
    // The 16-bit count wins when it is set; larger volumes leave it zero and use the 32-bit one.
    uint64_t sectors = bpb.sectors16.Value() ? bpb.sectors16.Value() : bpb.sectors32.Value();
    // A zero 16-bit table size marks FAT32, which keeps the size in its own extension.
    bool fat32 = bpb.fatSize16.Value() == 0;
    uint64_t fatSize = fat32 ? sector.fat32.fatSize32.Value() : bpb.fatSize16.Value();
    // Rounded up to whole sectors: 512 entries of 32 bytes fill 32 sectors of 512 bytes, and no
    // entries give 0, as on FAT32.
    uint64_t rootSectors = (bpb.rootEntries.Value() * FAT_DIRECTORY_ENTRY + bytes - 1) / bytes;
    uint64_t overhead = bpb.reservedSectors.Value() + bpb.fats * fatSize + rootSectors;
    // Must come before the subtraction below, which would wrap if the overhead exceeded the
    // volume.
    if (fatSize == 0 || overhead >= sectors) return false;
    uint64_t clusters = (sectors - overhead) / perCluster;
    // Below FAT32 only the cluster count tells the kinds apart: 4084 clusters make FAT12, 4085
    // make FAT16.
    boot.kind = fat32 ? "FAT32" : clusters < FAT12_CLUSTER_LIMIT ? "FAT12" : "FAT16";
    boot.size = sectors * bytes;
    boot.cluster = perCluster * bytes;
    const Fat16Extension& extension = fat32 ? sector.fat32.extended : sector.fat16;
    boot.extended = extension.signature == EXTENDED_BOOT_SIGNATURE;
    if (boot.extended) {
        boot.label = FieldText(texts, extension.label);
        boot.serial = extension.serial.Value();
    }
    // This text stands for a missing label, so it is told as none.
    if (boot.label == "NO NAME") boot.label.clear();
    // Kept as a flag and not refused, so that IdentifyFat can name the volume and report the
    // problem.
    boot.tooManyClusters = !fat32 && clusters >= FAT16_CLUSTER_LIMIT;
    return true;
}

bool IdentifyFat(Reader& file, Report& report) {
    FatBoot boot;
    if (!ReadFatBoot(report.texts, file, boot)) return false;
    report.Add(LineKind::Format, std::string(boot.kind) + " file system, " +
                                     VolumeLabel(boot.label) + ", " + SizeText(boot.size) + ", " +
                                     "clusters of " + SizeText(boot.cluster));
    if (boot.extended) {
        char text[16];
        // The serial is shown in two halves: 0x1234ABCD becomes 1234-ABCD.
        std::snprintf(text, sizeof text, "%04X-%04X", boot.serial >> 16, boot.serial & 0xFFFF);
        report.Add(LineKind::Detail, std::string("volume serial ") + text);
    }
    if (boot.tooManyClusters) report.Problem("more clusters than FAT16 can address");
    CheckVolumeSize(file, boot.size, report);
    return true;
}

}  // namespace qvrc
