// exFAT volumes: size, cluster size and revision from the boot sector, the
// label from the root directory's label entry.
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/disks/volume_layouts.h"
#include "formats/disks/volumes.h"

namespace qvrc {
namespace {

// Checks the boot sector, turns its shifts into byte sizes and looks through the root directory
// for the label. ReadExfatBoot stands apart from the reporting so that FileSystemBrief can use it
// as well. IdentifyExfat needs the sizes it fills in to find the root directory, so it must
// succeed first.
constexpr char EXFAT_NAME[] = "EXFAT   ";
constexpr uint32_t EXFAT_ENTRY_LIMIT = 2048;
constexpr uint8_t EXFAT_LABEL_CHARACTERS = 11;
constexpr uint64_t EXFAT_FIRST_CLUSTER = 2;  // the cluster heap's first number

std::string ExfatLabel(TextPolicy texts, Reader& file, uint64_t directory) {
    // The limit ends the walk in a directory that has no end mark.
    for (uint32_t i = 0; i < EXFAT_ENTRY_LIMIT; ++i) {
        ExfatLabelEntry entry;
        if (!file.Read(directory + uint64_t(i) * sizeof entry, entry)) return "";
        if (entry.type == EXFAT_END_OF_DIRECTORY) return "";
        if (entry.type == EXFAT_LABEL_ENTRY) {
            // The count is in UTF-16 characters of two bytes, so 5 give 10 bytes. A count above 11
            // takes the whole field and no more, which keeps the read inside the entry.
            size_t bytes = entry.characters > EXFAT_LABEL_CHARACTERS ? sizeof entry.label
                                                                     : entry.characters * 2u;
            return Utf16Text(texts, entry.label, bytes, false, EXFAT_LABEL_CHARACTERS);
        }
    }
    return "";
}

}  // namespace

bool ReadExfatBoot(Reader& file, ExfatBoot& boot) {
    ExfatBootSector& sector = boot.record;
    file.ReadZeroFilled(0, sector);
    if (std::string(sector.name, sizeof sector.name) != EXFAT_NAME) return false;
    uint8_t sectorShift = sector.sectorShift, clusterShift = sector.clusterShift;
    // Sectors run from 512 to 4096 bytes and clusters to 32 MiB at most. The sector shift is
    // tested first, so 25 - sectorShift cannot go negative. Shifts of 9 and 3 give sectors of 512
    // and clusters of 4096 bytes.
    if (sectorShift < 9 || sectorShift > 12 || clusterShift > 25 - sectorShift) return false;
    boot.sector = 1ull << sectorShift;
    boot.cluster = boot.sector << clusterShift;
    uint64_t length = sector.volumeLength.Value();
    // A length that would lose bits in the shift becomes the largest value, which CheckVolumeSize
    // then compares with the file.
    boot.size = length <= UINT64_MAX >> sectorShift ? length << sectorShift : UINT64_MAX;
    return true;
}

bool IdentifyExfat(Reader& file, Report& report) {
    ExfatBoot boot;
    if (!ReadExfatBoot(file, boot)) return false;
    const ExfatBootSector& sector = boot.record;
    uint64_t root = sector.rootCluster.Value();
    std::string label;
    // Clusters are numbered from 2, so root 4 lies two clusters into the heap. For 0 or 1 the
    // subtraction would wrap, and the label stays empty instead.
    if (root >= EXFAT_FIRST_CLUSTER)
        label = ExfatLabel(report.texts, file,
                           uint64_t(sector.heapOffset.Value()) * boot.sector +
                               (root - EXFAT_FIRST_CLUSTER) * boot.cluster);
    // The high byte is the major number: 0x0100 is told as 1.0.
    uint16_t revision = sector.revision.Value();
    report.Add(LineKind::Format,
               "exFAT file system, " + VolumeLabel(label) + ", " + SizeText(boot.size) + ", " +
                   "clusters of " + SizeText(boot.cluster) + ", revision " +
                   std::to_string(revision >> 8) + "." + std::to_string(revision & 0xFF));
    report.Add(LineKind::Detail, "volume serial " + Hex(sector.serial.Value()));
    CheckVolumeSize(file, boot.size, report);
    return true;
}

}  // namespace qvrc
