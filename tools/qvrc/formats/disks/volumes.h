// What the file systems' recognisers share within this family: the words
// of their lines, and each file system's reading of its own boot record,
// which the partition lines use too.
#pragma once

#include <cstdint>
#include <string>

#include "formats/disks/volume_layouts.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool PowerOfTwo(uint64_t value);
// `label "NAME"`, or "no label".
std::string VolumeLabel(const std::string& label);
// A problem when the image is shorter than the file system says it is.
void CheckVolumeSize(Reader& file, uint64_t size, Report& report);

// Whether volume descriptor `number`, counted from the first in sector 16,
// carries the five-letter `identifier` ("CD001", "BEA01", "NSR02", ...).
bool DescriptorHasIdentifier(Reader& file, int number, const char* identifier);
// UDF's volume recognition sequence ("BEA01", then "NSR02" or "NSR03").
bool HasUdf(Reader& file);

struct NtfsBoot {
    uint64_t size = 0, cluster = 0, recordSize = 0, mft = 0, serial = 0;
};
bool ReadNtfsBoot(Reader& file, NtfsBoot& boot);

struct ExfatBoot {
    uint64_t size = 0, sector = 0, cluster = 0;
    ExfatBootSector record{};  // as read, for the fields the line shows
};
bool ReadExfatBoot(Reader& file, ExfatBoot& boot);

struct FatBoot {
    const char* kind = "";
    std::string label;
    uint64_t size = 0, cluster = 0;
    bool extended = false, tooManyClusters = false;
    uint32_t serial = 0;
};
bool ReadFatBoot(TextPolicy texts, Reader& file, FatBoot& boot);

struct ExtVolume {
    const char* kind = "";
    std::string label;
    uint64_t size = 0, block = 0;
    ExtSuperblock record{};  // as read, for the fields the line shows
};
bool ReadExtSuperblock(TextPolicy texts, Reader& file, ExtVolume& ext);

bool IdentifyIso9660(Reader& file, Report& report);  // and UDF bridges; UDF alone otherwise
bool IdentifyUdf(Reader& file, Report& report);
bool IdentifyNtfs(Reader& file, Report& report);
bool IdentifyExfat(Reader& file, Report& report);
bool IdentifyFat(Reader& file, Report& report);
bool IdentifyExt(Reader& file, Report& report);

}  // namespace qvrc
