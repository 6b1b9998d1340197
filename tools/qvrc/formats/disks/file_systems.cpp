// File system images, by their boot records or superblocks: ISO 9660 (and
// UDF), NTFS, exFAT, FAT12/16/32 and ext2/3/4, each in a file of its own;
// here what they share, and the brief a partition line gives of each.
#include "formats/disks/file_systems.h"

#include <string>

#include "fields/fields.h"
#include "formats/disks/disks.h"
#include "formats/disks/volumes.h"

namespace qvrc {
namespace {

// `FAT16 "EFI"`, or the kind alone when it has no label.
std::string Brief(const char* kind, const std::string& label) {
    return label.empty() ? kind : std::string(kind) + " " + Quoted(label);
}

}  // namespace

bool PowerOfTwo(uint64_t value) { return value && !(value & (value - 1)); }

std::string VolumeLabel(const std::string& label) {
    return label.empty() ? "no label" : "label " + Quoted(label);
}

void CheckVolumeSize(Reader& file, uint64_t size, Report& report) {
    if (size > file.Size())
        report.Problem("image is shorter than its " + SizeText(size) + " file system (truncated?)");
}

VolumeBrief FileSystemBrief(TextPolicy texts, Reader& volume) {
    NtfsBoot ntfs;
    ExfatBoot exfat;
    FatBoot fat;
    ExtVolume ext;
    if (ReadNtfsBoot(volume, ntfs)) return {"NTFS", ntfs.size};
    if (ReadExfatBoot(volume, exfat)) return {"exFAT", exfat.size};
    if (ReadFatBoot(texts, volume, fat)) return {Brief(fat.kind, fat.label), fat.size};
    if (ReadExtSuperblock(texts, volume, ext)) return {Brief(ext.kind, ext.label), ext.size};
    return {};
}

bool IdentifyFileSystem(Reader& file, Report& report) {
    return IdentifyIso9660(file, report) || IdentifyNtfs(file, report) ||
           IdentifyExfat(file, report) || IdentifyFat(file, report) || IdentifyExt(file, report);
}

}  // namespace qvrc
