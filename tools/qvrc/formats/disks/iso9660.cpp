// ISO 9660 images: the primary volume descriptor's label and size, Joliet,
// a UDF bridge and an El Torito boot record among the others.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "formats/disks/disks.h"
#include "formats/disks/volume_layouts.h"
#include "formats/disks/volumes.h"

namespace qvrc {
namespace {

// Walks the volume descriptors, which lie one to a sector from a fixed offset, and reports the
// primary one together with what the others reveal. When the first slot lacks the ISO mark,
// IdentifyIso9660 hands the file to IdentifyUdf. ProveIso9660 reads only the first descriptor but
// tests it harder, since it judges a candidate inside another file and must also give its length.
constexpr int ISO_DESCRIPTOR_LIMIT = 32;
constexpr char ISO_STANDARD[] = "CD001";
// The boot record's system identifier that marks El Torito.
constexpr char EL_TORITO[] = "EL TORITO SPECIFICATION";
constexpr char JOLIET_ESCAPE[] = "%/";

uint64_t DescriptorAt(int number) { return ISO_FIRST_DESCRIPTOR + uint64_t(number) * ISO_SECTOR; }

// The text's end stops the comparison, so the field needs no terminator and may go on after it.
// The field must be at least as long as the text.
bool Starts(const char* field, const char* text) {
    for (; *text; ++field, ++text)
        if (*field != *text) return false;
    return true;
}

// Uses the 14 digits from year to second and leaves the hundredths and time zone: 20240102123045
// becomes 2024-01-02 12:30:45. All zeros mean that no date was set, and like any non-digit they
// give an empty string.
std::string IsoDate(const char (&field)[17]) {
    std::string d(field, 14);
    if (d.find_first_not_of("0123456789") != std::string::npos || d == "00000000000000") return "";
    return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " + d.substr(8, 2) +
           ":" + d.substr(10, 2) + ":" + d.substr(12, 2);
}

struct IsoFeatures {
    bool joliet = false, bootable = false, found = false;
    IsoDescriptor primary{};
};

IsoFeatures ReadDescriptors(Reader& file) {
    IsoFeatures features;
    // The limit bounds the walk in an image whose descriptors have no terminator.
    for (int i = 0; i < ISO_DESCRIPTOR_LIMIT; ++i) {
        IsoDescriptor d;
        file.ReadZeroFilled(DescriptorAt(i), d);
        if (!Starts(d.identifier, ISO_STANDARD) || d.type == ISO_TERMINATOR) break;
        // The first primary descriptor wins. The read above accepts a sector cut off by the end of
        // the file, so Has decides whether the descriptor is whole; if it is not, found stays
        // false and the caller reports it.
        if (d.type == ISO_PRIMARY && !features.found && file.Has(DescriptorAt(i), ISO_SECTOR))
            features.primary = d, features.found = true;
        if (d.type == ISO_BOOT_RECORD && Starts(d.bootSystem, EL_TORITO)) features.bootable = true;
        // Joliet is a supplementary descriptor whose escape sequence selects UCS-2, and these
        // sequences share their first two characters.
        if (d.type == ISO_SUPPLEMENTARY && Starts(d.escapes, JOLIET_ESCAPE)) features.joliet = true;
    }
    return features;
}

// The date and the application may each be missing; the comma appears only between two parts, and
// with neither there is no line.
void AddDetail(const IsoDescriptor& primary, Report& report) {
    std::string created = IsoDate(primary.created);
    std::string application = FieldText(report.texts, primary.application, 60);
    std::string detail = created.empty() ? "" : "created " + created;
    if (!application.empty())
        detail += (detail.empty() ? "" : ", ") + std::string("by ") + Quoted(application);
    if (!detail.empty()) report.Add(LineKind::Detail, detail);
}

}  // namespace

bool IdentifyIso9660(Reader& file, Report& report) {
    if (!DescriptorHasIdentifier(file, 0, ISO_STANDARD)) return IdentifyUdf(file, report);
    IsoFeatures features = ReadDescriptors(file);
    // The mark was there, so the file still counts as identified even though there is no label or
    // size to give.
    if (!features.found) {
        report.Add(LineKind::Format, "ISO 9660 CD-ROM file system");
        report.Problem("primary volume descriptor missing or truncated");
        return true;
    }
    const IsoDescriptor& primary = features.primary;
    // Widened before multiplying: 4,000,000 blocks of 2048 bytes come to 8,192,000,000, more than
    // 32 bits hold.
    uint64_t size = uint64_t(primary.volumeBlocks.Value()) * primary.blockSize.Value();
    std::string line = "ISO 9660 CD-ROM file system, " +
                       VolumeLabel(FieldText(report.texts, primary.volumeId)) + ", " +
                       SizeText(size);
    if (features.joliet) line += ", Joliet";
    if (HasUdf(file)) line += ", UDF";
    if (features.bootable) line += ", bootable (El Torito)";
    report.Add(LineKind::Format, line);
    AddDetail(primary, report);
    CheckVolumeSize(file, size, report);
    return true;
}

// Compares the identifier alone and not the descriptor's type, so it serves the UDF marks as well
// as the ISO one.
bool DescriptorHasIdentifier(Reader& file, int number, const char* identifier) {
    return file.Matches(DescriptorAt(number) + offsetof(IsoDescriptor, identifier), identifier,
                        sizeof(IsoDescriptor::identifier));
}

bool HasUdf(Reader& file) {
    // UDF's marks come after the ISO terminator, so each slot is tested and the walk does not stop
    // where ReadDescriptors does.
    for (int i = 0; i < ISO_DESCRIPTOR_LIMIT; ++i)
        if (DescriptorHasIdentifier(file, i, "NSR02") || DescriptorHasIdentifier(file, i, "NSR03"))
            return true;
    return false;
}

// An ISO 9660 image inside another file: its primary descriptor first,
// the halves of its both-endian fields the same, a block size that exists,
// the root directory's record where the standard puts it; its size as the
// primary descriptor counts it.
bool ProveIso9660(Reader& object, const ProofContext&, ObjectProof& proof) {
    // The root directory's record has a fixed length of 34 bytes, stored in its first byte.
    constexpr uint8_t ROOT_RECORD = 34, DESCRIPTOR_VERSION = 1;
    IsoDescriptor d;
    if (!object.Read(ISO_FIRST_DESCRIPTOR, d) || d.type != ISO_PRIMARY ||
        !Starts(d.identifier, ISO_STANDARD) || d.version != DESCRIPTOR_VERSION)
        return false;
    uint32_t blocks = d.volumeBlocks.Value();
    uint16_t blockSize = d.blockSize.Value();
    // The size must reach beyond the descriptor's own offset, since an image contains its
    // descriptors.
    if (blocks != d.volumeBlocksBig.Value() || blockSize != d.blockSizeBig.Value() ||
        (blockSize != 512 && blockSize != 1024 && blockSize != ISO_SECTOR) ||
        d.rootRecord[0] != ROOT_RECORD || uint64_t(blocks) * blockSize <= ISO_FIRST_DESCRIPTOR ||
        !object.Holds(0, blocks, blockSize))
        return false;
    std::string label = FieldText(TextPolicy::Cut, d.volumeId, 32);
    proof = {"ISO 9660 image", label.empty() ? "" : Quoted(label), true,
             uint64_t(blocks) * blockSize, false};
    return true;
}

}  // namespace qvrc
