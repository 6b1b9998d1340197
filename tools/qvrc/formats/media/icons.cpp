// Windows icons and cursors (.ico, .cur): a directory of images, each a
// PNG or a device-independent bitmap.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// ICONDIR and its 16-byte entries, little-endian.
struct IconDirectory {
    Le16 reserved, type, count;
};
struct IconEntry {
    uint8_t width, height, colours, reserved;
    Le16 planesOrX, bitsOrY;  // a cursor's hotspot
    Le32 size, offset;
};
static_assert(sizeof(IconDirectory) == 6 && sizeof(IconEntry) == 16 &&
              offsetof(IconEntry, offset) == 12);
constexpr uint16_t TYPE_ICON = 1, TYPE_CURSOR = 2;
constexpr uint16_t IMAGE_LIMIT = 512;
// The start of a bitmap's BITMAPINFOHEADER: its own size, then its bit count at 14.
struct BitmapInfoStart {
    Le32 size, width, height;
    Le16 planes, bits;
};
static_assert(offsetof(BitmapInfoStart, bits) == 14);
constexpr uint32_t BITMAP_INFO_HEADER_SIZE = 40;
constexpr size_t LISTED_IMAGES = 6;

struct Image {
    uint32_t width, height, bits;
    bool png;
};

// Four bytes of header are weak: the first image must start where its
// entry says, as a PNG or a bitmap header.
bool ImageAt(Reader& file, uint64_t offset, bool& png) {
    png = file.Matches(offset, "\x89PNG\r\n\x1A\n");
    Le32 size;
    return png || (file.Read(offset, size) && size.Value() == BITMAP_INFO_HEADER_SIZE);
}

// "32x32 8-bit", "256x256 PNG", a cursor's hotspot behind.
std::string DescribeImage(Reader& file, const IconEntry& entry, uint16_t index, bool cursor,
                          Report& report) {
    uint32_t width = entry.width, height = entry.height;
    uint64_t offset = entry.offset.Value(), size = entry.size.Value();
    std::string text =
        std::to_string(width ? width : 256) + "x" + std::to_string(height ? height : 256);
    bool isPng = false;
    if (!file.Has(offset, size)) {
        report.Problem("image " + std::to_string(index + 1) + " extends past the end of the file");
    } else if (ImageAt(file, offset, isPng)) {
        BitmapInfoStart bitmap;
        if (!isPng) file.ReadZeroFilled(offset, bitmap);
        uint16_t bits = isPng ? 0 : bitmap.bits.Value();
        if (bits) text += " " + std::to_string(bits) + "-bit";
        if (isPng) text += " PNG";
        if (cursor)
            text += " (hotspot " + std::to_string(entry.planesOrX.Value()) + "," +
                    std::to_string(entry.bitsOrY.Value()) + ")";
    }
    return text;
}

}  // namespace

bool IdentifyIcon(Reader& file, Report& report) {
    IconDirectory directory;
    IconEntry first;
    if (!file.Read(0, directory)) return false;
    uint16_t type = directory.type.Value(), count = directory.count.Value();
    if (directory.reserved.Value() != 0 || (type != TYPE_ICON && type != TYPE_CURSOR) ||
        count == 0 || count > IMAGE_LIMIT)
        return false;
    if (!file.Read(sizeof directory, first) || first.reserved != 0) return false;
    bool png = false;
    uint64_t firstOffset = first.offset.Value();
    if (firstOffset < sizeof directory + uint64_t(count) * sizeof first ||
        !ImageAt(file, firstOffset, png))
        return false;

    bool cursor = type == TYPE_CURSOR;
    std::vector<std::string> images;
    for (uint16_t i = 0; i < count; ++i) {
        IconEntry entry;
        if (!file.Read(sizeof directory + uint64_t(i) * sizeof entry, entry)) {
            report.Problem("icon directory truncated");
            break;
        }
        std::string text = DescribeImage(file, entry, i, cursor, report);
        if (images.size() < ListLimit(report.texts, LISTED_IMAGES)) images.push_back(text);
    }
    report.Add(LineKind::Format,
               std::string(cursor ? "Windows cursor, " : "Windows icon, ") +
                   Plural(count, "image") + ": " + JoinLimited(report.texts, images, 80, ", ") +
                   (count > ListLimit(report.texts, LISTED_IMAGES) ? ", ..." : ""));
    return true;
}

}  // namespace qvrc
