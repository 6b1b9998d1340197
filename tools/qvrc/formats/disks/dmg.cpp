// Apple disk images (UDIF, .dmg), by the "koly" trailer in their last 512
// bytes: the image's size and where its property list lies.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/disks/disks.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Recognises a disk image by the fixed big-endian record that ends it, then reports the image's
// size and the place of its property list. The record is read in one go straight into the struct
// below, so the order and width of its fields must match the disk, which the static asserts pin.
// Signature, version and the record's own stated size must all agree before anything is added to
// the report.
struct KolyTrailer {
    char signature[4];  // "koly"
    Be32 version, headerSize, flags;
    Be64 runningDataForkOffset, dataForkOffset, dataForkLength, resourceForkOffset,
        resourceForkLength;
    Be32 segment, segments;
    uint8_t segmentId[16];
    Be32 dataChecksumType, dataChecksumSize;
    uint8_t dataChecksum[128];
    Be64 xmlOffset, xmlLength;
    uint8_t reserved[120];
    Be32 checksumType, checksumSize;
    uint8_t checksum[128];
    Be32 imageVariant;
    Be64 sectors;
    uint8_t reserved2[12];
};
static_assert(offsetof(KolyTrailer, xmlOffset) == 216 && offsetof(KolyTrailer, sectors) == 492);
static_assert(sizeof(KolyTrailer) == 512);
constexpr uint32_t KOLY_VERSION = 4;
constexpr uint64_t DMG_SECTOR = 512;

}  // namespace

bool IdentifyDmg(Reader& file, Report& report) {
    KolyTrailer k;
    // The size test has to come first: in a file shorter than the trailer the subtraction would
    // wrap.
    if (file.Size() < sizeof k || !file.Read(file.Size() - sizeof k, k) ||
        !HasSignature(k.signature, "koly") || k.version.Value() != KOLY_VERSION ||
        k.headerSize.Value() != sizeof k)
        return false;
    uint64_t sectors = k.sectors.Value(), xml = k.xmlOffset.Value(),
             xmlLength = k.xmlLength.Value();
    std::string line = "Apple disk image (UDIF)";
    // A sector count whose bytes would overflow 64 bits is left out of the line, and the image is
    // still identified.
    if (sectors <= UINT64_MAX / DMG_SECTOR) line += ", " + SizeText(sectors * DMG_SECTOR) + " disk";
    report.Add(LineKind::Format, line);
    uint64_t end = file.Size() - sizeof k;
    // Compared by subtraction because xml + xmlLength could wrap: with end at 1000 and xml at 900,
    // 100 bytes fit and 101 do not. A length of zero adds no line at all.
    if (xmlLength && (xml > end || xmlLength > end - xml))
        report.Problem("disk image's property list lies past its trailer (" + std::to_string(xml) +
                       ", " + std::to_string(xmlLength) + " bytes)");
    else if (xmlLength)
        report.Add(LineKind::BlockMap,
                   "property list of " + SizeText(xmlLength) + " at " + Hex(xml));
    return true;
}

}  // namespace qvrc
