// UDF images: revision, label, partition size and block size, from the
// anchor and the main volume descriptor sequence it points to.
#include <algorithm>
#include <cstdio>
#include <string>

#include "fields/fields.h"
#include "formats/disks/volume_layouts.h"
#include "formats/disks/volumes.h"

namespace qvrc {
namespace {

// Nothing read so far tells the block size, so IdentifyUdf tries these in turn and keeps the first
// at which the anchor's tag holds.
constexpr uint64_t UDF_BLOCK_SIZES[] = {512, 1024, 2048, 4096};
constexpr uint8_t UDF_8BIT = 8, UDF_16BIT = 16;  // a dstring's compression
constexpr char UDF_DOMAIN_OSTA[] = "*OSTA UDF Compliant";
// Caps the sequence, whose length comes from the file.
constexpr uint64_t UDF_DESCRIPTOR_LIMIT = 64;
// A half-open range of revisions written as hex digits, from 1.00 up to but not including 3.00.
constexpr uint16_t UDF_REVISION_FIRST = 0x100, UDF_REVISION_END = 0x300;

// A descriptor's tag, read whole, that lies in the block it says and holds
// the checksum of its other bytes; its identifier into `id`.
bool TagAt(Reader& file, uint64_t at, uint64_t block, uint16_t& id) {
    UdfTag tag;
    if (!file.Read(at, tag) || tag.location.Value() != block) return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&tag);
    // The sum is kept to 8 bits, wrapping at 256, and leaves out the checksum byte itself.
    uint8_t sum = 0;
    for (size_t i = 0; i < sizeof tag; ++i)
        if (i != offsetof(UdfTag, checksum)) sum = static_cast<uint8_t>(sum + bytes[i]);
    // Set before the checksum is judged, so callers may use `id` only when the result is true.
    id = tag.identifier.Value();
    return sum == tag.checksum;
}

// A "dstring": a compression byte, the characters, and their byte count last.
template <size_t N>
std::string DString(TextPolicy texts, const uint8_t (&field)[N]) {
    uint8_t used = field[N - 1], compression = field[0];
    if (used < 2 || used > N - 1) return "";
    if (compression == UDF_8BIT) return FieldBytesText(texts, field + 1, used - 1u);
    if (compression == UDF_16BIT) return Utf16Text(texts, field + 1, used - 1u, true);
    return "";
}

struct UdfVolume {
    // Zero means that no anchor was found; ReadSequence divides by it, so IdentifyUdf returns
    // before that.
    uint64_t block = 0;  // the sector size the anchor was found with
    std::string primaryLabel, logicalLabel, revision;
    // Both are in blocks, the end counted from the start of the image.
    uint64_t partitionEnd = 0, partitionBlocks = 0;
};

void ReadLogical(TextPolicy texts, Reader& file, uint64_t at, UdfVolume& volume) {
    UdfLogicalVolume logical;
    file.ReadZeroFilled(at, logical);
    volume.logicalLabel = DString(texts, logical.volumeId);
    uint16_t revision = logical.domainRevision.Value();
    std::string domain(logical.domain, sizeof logical.domain);
    if (domain.rfind(UDF_DOMAIN_OSTA, 0) == 0 && revision >= UDF_REVISION_FIRST &&
        revision < UDF_REVISION_END) {
        char text[8];
        std::snprintf(text, sizeof text, "%X.%02X", revision >> 8, revision & 0xFF);
        volume.revision = text;
    }
}

void ReadDescriptor(TextPolicy texts, Reader& file, uint64_t at, uint16_t id, UdfVolume& volume) {
    if (id == UDF_PRIMARY) {
        UdfPrimaryVolume primary;
        file.ReadZeroFilled(at, primary);
        volume.primaryLabel = DString(texts, primary.volumeId);
    }
    if (id == UDF_LOGICAL) ReadLogical(texts, file, at, volume);
    if (id == UDF_PARTITION) {
        UdfPartition partition;
        file.ReadZeroFilled(at, partition);
        volume.partitionBlocks = partition.length.Value();
        volume.partitionEnd = partition.start.Value() + volume.partitionBlocks;
    }
}

// The main volume descriptor sequence; false when a descriptor in it is damaged.
bool ReadSequence(TextPolicy texts, Reader& file, UdfVolume& volume) {
    UdfAnchor anchor;
    file.ReadZeroFilled(UDF_ANCHOR_BLOCK * volume.block, anchor);
    uint64_t first = anchor.sequenceLocation.Value();
    uint64_t count = std::min(anchor.sequenceLength.Value() / volume.block, UDF_DESCRIPTOR_LIMIT);
    for (uint64_t number = first; number < first + count; ++number) {
        uint64_t at = number * volume.block;
        uint16_t id = 0;
        if (!TagAt(file, at, number, id)) return false;
        if (id == UDF_TERMINATOR) break;
        ReadDescriptor(texts, file, at, id, volume);
    }
    return true;
}

}  // namespace

bool IdentifyUdf(Reader& file, Report& report) {
    if (!DescriptorHasIdentifier(file, 0, "BEA01") || !HasUdf(file)) return false;
    UdfVolume volume;
    for (uint64_t size : UDF_BLOCK_SIZES) {
        uint16_t id = 0;
        if (!volume.block && TagAt(file, UDF_ANCHOR_BLOCK * size, UDF_ANCHOR_BLOCK, id) &&
            id == UDF_ANCHOR)
            volume.block = size;
    }
    if (!volume.block) {
        report.Add(LineKind::Format, "UDF file system");
        report.Problem("UDF anchor volume descriptor missing or damaged");
        return true;
    }
    bool whole = ReadSequence(report.texts, file, volume);
    std::string label = volume.logicalLabel.empty() ? volume.primaryLabel : volume.logicalLabel;
    std::string line =
        "UDF " + (volume.revision.empty() ? "" : volume.revision + " ") + "file system";
    if (whole || !label.empty()) line += ", " + VolumeLabel(label);
    if (volume.partitionBlocks)
        line += ", " + SizeText(volume.partitionBlocks * volume.block) + " partition";
    report.Add(LineKind::Format, line + ", blocks of " + SizeText(volume.block));
    if (!whole)
        report.Problem("UDF volume descriptor sequence damaged or past the end of the image");
    if (!file.Has(0, volume.partitionEnd * volume.block))
        report.Problem("UDF partition extends past the end of the image");
    return true;
}

}  // namespace qvrc
