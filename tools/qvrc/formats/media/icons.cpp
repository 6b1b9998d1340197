// Windows icons and cursors (.ico, .cur): a directory of images, each a
// PNG or a device-independent bitmap.
#include <string>
#include <vector>

#include "report/fields.h"
#include "formats/formats.h"

namespace qvrc {
namespace {

// ICONDIR and its 16-byte entries, little-endian.
constexpr uint64_t ICON_TYPE = 2, ICON_COUNT = 4, ICON_ENTRIES = 6, ICON_ENTRY_SIZE = 16;
constexpr uint64_t ENTRY_WIDTH = 0, ENTRY_HEIGHT = 1, ENTRY_RESERVED = 3, ENTRY_PLANES_OR_X = 4,
                   ENTRY_BITS_OR_Y = 6, ENTRY_SIZE = 8, ENTRY_OFFSET = 12;
constexpr uint16_t TYPE_ICON = 1, TYPE_CURSOR = 2;
constexpr uint16_t IMAGE_LIMIT = 512;
constexpr uint32_t BITMAP_INFO_HEADER_SIZE = 40;
constexpr uint64_t BITMAP_BITS = 14;
constexpr size_t LISTED_IMAGES = 6;

struct Image {
    uint32_t width, height, bits;
    bool png;
};

// Four bytes of header are weak: the first image must start where its
// entry says, as a PNG or a bitmap header.
bool ImageAt(Reader& file, uint64_t offset, bool& png) {
    png = file.Matches(offset, "\x89PNG\r\n\x1A\n", 8);
    return png || file.U32(offset) == BITMAP_INFO_HEADER_SIZE;
}

// "32x32 8-bit", "256x256 PNG", a cursor's hotspot behind.
std::string DescribeImage(Reader& file, uint64_t at, uint16_t index, bool cursor, Report& report) {
    uint32_t width = file.U8(at + ENTRY_WIDTH), height = file.U8(at + ENTRY_HEIGHT);
    uint64_t offset = file.U32(at + ENTRY_OFFSET), size = file.U32(at + ENTRY_SIZE);
    std::string text = std::to_string(width ? width : 256) + "x" + std::to_string(height ? height : 256);
    bool isPng = false;
    if (!file.Has(offset, size)) {
        report.Problem("image " + std::to_string(index + 1) + " extends past the end of the file");
    } else if (ImageAt(file, offset, isPng)) {
        uint16_t bits = isPng ? 0 : file.U16(offset + BITMAP_BITS);
        if (bits) text += " " + std::to_string(bits) + "-bit";
        if (isPng) text += " PNG";
        if (cursor) text += " (hotspot " + std::to_string(file.U16(at + ENTRY_PLANES_OR_X)) + "," +
                            std::to_string(file.U16(at + ENTRY_BITS_OR_Y)) + ")";
    }
    return text;
}

}  // namespace

bool IdentifyIcon(Reader& file, Report& report) {
    uint16_t type = file.U16(ICON_TYPE), count = file.U16(ICON_COUNT);
    if (file.U16(0) != 0 || (type != TYPE_ICON && type != TYPE_CURSOR) || count == 0 || count > IMAGE_LIMIT)
        return false;
    if (!file.Has(ICON_ENTRIES, ICON_ENTRY_SIZE) || file.U8(ICON_ENTRIES + ENTRY_RESERVED) != 0) return false;
    bool png = false;
    uint64_t firstOffset = file.U32(ICON_ENTRIES + ENTRY_OFFSET);
    if (firstOffset < ICON_ENTRIES + uint64_t(count) * ICON_ENTRY_SIZE || !ImageAt(file, firstOffset, png))
        return false;

    bool cursor = type == TYPE_CURSOR;
    std::vector<std::string> images;
    for (uint16_t i = 0; i < count; ++i) {
        uint64_t at = ICON_ENTRIES + uint64_t(i) * ICON_ENTRY_SIZE;
        if (!file.Has(at, ICON_ENTRY_SIZE)) {
            report.Problem("icon directory truncated");
            break;
        }
        std::string text = DescribeImage(file, at, i, cursor, report);
        if (images.size() < LISTED_IMAGES) images.push_back(text);
    }
    report.Add(LineKind::Format, std::string(cursor ? "Windows cursor, " : "Windows icon, ") +
                                     Plural(count, "image") + ": " + JoinLimited(images, 80, ", ") +
                                     (count > LISTED_IMAGES ? ", ..." : ""));
    return true;
}

}  // namespace qvrc
