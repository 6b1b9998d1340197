// JPEG XR images (.jxr, .wdp, .hdp): a TIFF-like little-endian directory
// whose tags give the pixel format and the picture's size.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// "II", BC 01 (the version), the first directory's offset; each directory
// a count and 12-byte entries (tag, type, count, the value or its offset).
struct JxrHeader {
    char order[2];
    uint8_t magic, version;
    Le32 firstDirectory;
};
struct JxrEntry {
    Le16 tag, type;
    Le32 count;
    Le32 value;
};
static_assert(sizeof(JxrHeader) == 8 && sizeof(JxrEntry) == 12);
constexpr uint8_t JXR_MAGIC = 0xBC, JXR_VERSION = 0x01;
constexpr uint16_t TAG_PIXEL_FORMAT = 0xBC01, TAG_WIDTH = 0xBC80, TAG_HEIGHT = 0xBC81;
constexpr uint16_t TAG_IMAGE_OFFSET = 0xBCC0, TAG_IMAGE_BYTES = 0xBCC1;
constexpr uint16_t TYPE_SHORT = 3;
constexpr uint32_t ENTRY_LIMIT = 256, GUID_BYTES = 16;

// The pixel formats share their GUID but for the last byte (as stored,
// 24 C3 DD 6F 03 4E FE 4B B1 85 3D 77 76 8D C9 nn).
constexpr uint8_t PIXEL_FORMAT_STEM[15] = {0x24, 0xC3, 0xDD, 0x6F, 0x03, 0x4E, 0xFE, 0x4B,
                                           0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9};

std::string PixelFormat(Reader& file, const JxrEntry& e) {
    uint8_t guid[GUID_BYTES];
    if (e.count.Value() != GUID_BYTES || !file.Bytes(e.value.Value(), guid, sizeof guid)) return "";
    for (size_t i = 0; i < sizeof PIXEL_FORMAT_STEM; ++i)
        if (guid[i] != PIXEL_FORMAT_STEM[i]) return "pixel format " + GuidText(guid);
    static const struct {
        uint8_t code;
        const char* name;
    } names[] = {{0x05, "black and white"}, {0x08, "8-bit gray"},  {0x09, "16-bit BGR555"},
                 {0x0A, "16-bit BGR565"},   {0x0B, "16-bit gray"}, {0x0C, "24-bit BGR"},
                 {0x0D, "24-bit RGB"},      {0x0E, "32-bit BGR"},  {0x0F, "32-bit BGRA"},
                 {0x10, "32-bit PBGRA"},    {0x15, "48-bit RGB"},  {0x16, "64-bit RGBA"}};
    for (const auto& n : names)
        if (n.code == guid[15]) return n.name;
    return "pixel format " + Hex(guid[15]);
}

}  // namespace

// Four bytes of header: the first directory must lie in the file and name
// the size.
bool IdentifyJpegXr(Reader& file, Report& report) {
    JxrHeader h;
    if (!file.Read(0, h) || !HasSignature(h.order, "II") || h.magic != JXR_MAGIC ||
        h.version != JXR_VERSION)
        return false;
    uint64_t directory = h.firstDirectory.Value();
    uint16_t count = file.U16(directory);
    if (directory < sizeof h || count == 0 || count > ENTRY_LIMIT ||
        !file.Holds(directory + 2, count, sizeof(JxrEntry)))
        return false;
    uint32_t width = 0, height = 0, image = 0, imageBytes = 0;
    std::string format;
    for (uint16_t i = 0; i < count; ++i) {
        JxrEntry e;
        file.Read(directory + 2 + uint64_t(i) * sizeof e, e);
        uint32_t value = e.type.Value() == TYPE_SHORT ? e.value.Value() & 0xFFFF : e.value.Value();
        if (e.tag.Value() == TAG_WIDTH) width = value;
        if (e.tag.Value() == TAG_HEIGHT) height = value;
        if (e.tag.Value() == TAG_PIXEL_FORMAT) format = PixelFormat(file, e);
        if (e.tag.Value() == TAG_IMAGE_OFFSET) image = value;
        if (e.tag.Value() == TAG_IMAGE_BYTES) imageBytes = value;
    }
    if (width == 0 || height == 0) return false;
    report.Add(LineKind::Format, "JPEG XR image, " + std::to_string(width) + " x " +
                                     std::to_string(height) +
                                     (format.empty() ? "" : ", " + format));
    report.compressedAs = "JPEG XR data";
    if (!file.Has(image, imageBytes))
        report.Problem("JPEG XR image data of " + Plural(imageBytes, "byte") + " at offset " +
                       std::to_string(image) + " runs past the end of the file");
    return true;
}

}  // namespace qvrc
