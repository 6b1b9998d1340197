// NTFS volumes: size and cluster size from the boot sector; label and
// version from the $Volume file's attributes in the MFT.
#include <cstring>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/disks/volume_layouts.h"
#include "formats/disks/volumes.h"

namespace qvrc {
namespace {

// Checks the boot sector, works out the volume's sizes and then reads the label and version from a
// single MFT record. ReadNtfsBoot has to come first, because the record's place and length follow
// from the cluster and record sizes. ReadMftRecord restores the record's sector ends in memory
// before ReadVolumeAttributes walks it. A record that cannot be used leaves both strings empty,
// and the volume is still identified.
constexpr char NTFS_OEM[] = "NTFS    ";
constexpr uint32_t MFT_RECORD_LIMIT = 64 * 1024;
constexpr uint8_t MAX_CLUSTER_SHIFT = 21;  // clusters of at most 2 MiB

// One MFT record, its update sequence applied, into `record`.
bool ReadMftRecord(Reader& file, uint64_t at, uint32_t size, std::vector<uint8_t>& record) {
    // The block can come back shorter than asked, so its length is checked before the head is
    // copied out of it.
    record = file.Block(at, size);
    MftRecordHead head;
    if (record.size() != size || size < sizeof head) return false;
    std::memcpy(&head, record.data(), sizeof head);
    if (!HasSignature(head.magic, "FILE")) return false;
    uint16_t offset = head.updateOffset.Value(), count = head.updateCount.Value();
    // NTFS overwrites the last two bytes of each stride with a check number and keeps the real
    // ones in an array. Entry 0 is that number, so the originals start at 1: with a stride of 512,
    // entry 1 goes back to bytes 510 and 511.
    for (uint32_t i = 1; i < count; ++i) {
        uint64_t from = offset + 2ull * i, to = NTFS_UPDATE_STRIDE * i - 2;
        // Offset and count come from the disk, so both places are tested against the record before
        // each copy.
        if (from + 2 > size || to + 2 > size) return false;
        record[to] = record[from], record[to + 1] = record[from + 1];
    }
    return true;
}

void ReadVolumeAttributes(TextPolicy texts, Reader& r, std::string& label, std::string& version) {
    MftRecordHead head;
    r.Read(0, head);
    for (uint64_t a = head.firstAttribute.Value(); r.Has(a, sizeof(ResidentAttribute));) {
        ResidentAttribute attribute;
        r.Read(a, attribute);
        uint32_t type = attribute.type.Value(), length = attribute.length.Value();
        // Each step moves by the attribute's own length; one shorter than the head ends the walk,
        // as a zero would repeat the same attribute for ever.
        if (type == NTFS_ATTRIBUTE_END || length < sizeof attribute) return;
        // Only a resident attribute keeps its value inside the record; the others are passed over.
        if (attribute.nonResident == 0) {
            // The value's offset counts from the start of its attribute, not of the record.
            uint64_t value = a + attribute.valueOffset.Value();
            NtfsVolumeInformation information;
            if (type == NTFS_VOLUME_NAME)
                label = Utf16Text(texts, r, value, attribute.valueLength.Value(), false, 40);
            if (type == NTFS_VOLUME_INFORMATION && r.Read(value, information))
                version =
                    std::to_string(information.major) + "." + std::to_string(information.minor);
        }
        a += length;
    }
}

void NtfsVolumeFile(TextPolicy texts, Reader& file, uint64_t at, uint32_t size, std::string& label,
                    std::string& version) {
    std::vector<uint8_t> record;
    if (!ReadMftRecord(file, at, size, record)) return;
    // The reader works on the repaired copy, so the offsets in the walk count from the record's
    // start.
    MemorySource source(record);
    Reader r(source);
    ReadVolumeAttributes(texts, r, label, version);
}

}  // namespace

bool ReadNtfsBoot(Reader& file, NtfsBoot& boot) {
    NtfsBootSector sector;
    file.ReadZeroFilled(0, sector);
    if (std::string(sector.bpb.oem, sizeof sector.bpb.oem) != NTFS_OEM) return false;
    uint32_t sectorSize = sector.bpb.bytesPerSector.Value();
    uint8_t perCluster = sector.bpb.sectorsPerCluster;
    if (perCluster > 0x80 && 256 - perCluster > MAX_CLUSTER_SHIFT) return false;
    uint64_t cluster =
        perCluster > 0x80 ? 1ull << (256 - perCluster) : uint64_t(perCluster) * sectorSize;
    // PowerOfTwo also refuses zero, which IdentifyNtfs needs because it divides by the cluster
    // size.
    if (!PowerOfTwo(sectorSize) || sectorSize < 256 || !PowerOfTwo(cluster) ||
        cluster > (1u << MAX_CLUSTER_SHIFT))
        return false;
    boot.cluster = cluster;
    boot.size = sector.sectors.Value() * sectorSize;
    // A negative code is a power of two in bytes: 0xF6 is -10, so 1024 bytes. A positive one
    // counts clusters: 1 with clusters of 4096 bytes gives 4096. Shifts of 32 or more give 0,
    // which IdentifyNtfs's range test turns down.
    int8_t recordCode = static_cast<int8_t>(sector.recordSize);
    boot.recordSize =
        recordCode < 0 ? (-recordCode < 32 ? 1ull << -recordCode : 0) : recordCode * cluster;
    boot.mft = sector.mftCluster.Value();
    boot.serial = sector.serial.Value();
    return true;
}

bool IdentifyNtfs(Reader& file, Report& report) {
    NtfsBoot boot;
    if (!ReadNtfsBoot(file, boot)) return false;
    uint64_t cluster = boot.cluster, recordSize = boot.recordSize;
    std::string label, version;
    // The bound on the MFT's cluster keeps its byte offset under half the 64-bit range, which
    // leaves room to add the record's own offset.
    if (recordSize >= 512 && recordSize <= MFT_RECORD_LIMIT && boot.mft < UINT64_MAX / cluster / 2)
        NtfsVolumeFile(report.texts, file, boot.mft * cluster + NTFS_VOLUME_FILE * recordSize,
                       static_cast<uint32_t>(recordSize), label, version);
    std::string line = "NTFS file system, " + VolumeLabel(label) + ", " + SizeText(boot.size) +
                       ", clusters of " + SizeText(cluster);
    if (!version.empty()) line += ", version " + version;
    report.Add(LineKind::Format, line);
    report.Add(LineKind::Detail, "volume serial " + Hex(boot.serial));
    // A version without a label is just an unnamed volume; only when both are missing was the
    // record not usable.
    if (label.empty() && version.empty()) report.Problem("$Volume record missing or damaged");
    CheckVolumeSize(file, boot.size, report);
    return true;
}

}  // namespace qvrc
