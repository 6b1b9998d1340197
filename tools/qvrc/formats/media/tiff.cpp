// TIFF images (classic and BigTIFF): the first image's size and kind, and
// how many images the chain of directories holds.
#include <algorithm>
#include <string>

#include "report/fields.h"
#include "formats/formats.h"

namespace qvrc {
namespace {

constexpr uint16_t CLASSIC = 42, BIG = 43;
constexpr uint64_t VERSION = 2, FIRST_IFD = 4, BIG_FIRST_IFD = 8;
constexpr uint64_t ENTRY_SIZE = 12, BIG_ENTRY_SIZE = 20;
constexpr uint64_t ENTRY_TYPE = 2, ENTRY_COUNT = 4, ENTRY_VALUE = 8, BIG_ENTRY_VALUE = 12;
constexpr uint16_t TYPE_SHORT = 3;
constexpr uint16_t TAG_WIDTH = 256, TAG_HEIGHT = 257, TAG_BITS = 258, TAG_COMPRESSION = 259,
                   TAG_PHOTOMETRIC = 262;
constexpr uint32_t ENTRY_LIMIT = 4096, IMAGE_LIMIT = 1000;

struct Layout {
    bool big, bigTiff;
    uint64_t entrySize() const { return bigTiff ? BIG_ENTRY_SIZE : ENTRY_SIZE; }
};

std::string Compression(uint32_t code) {
    switch (code) {
    case 1: return "uncompressed";
    case 2: return "CCITT RLE";
    case 3: return "CCITT fax 3";
    case 4: return "CCITT fax 4";
    case 5: return "LZW";
    case 6: case 7: return "JPEG";
    case 8: case 32946: return "Deflate";
    case 32773: return "PackBits";
    case 34887: return "LERC";
    case 50000: return "Zstandard";
    default: return "compression " + std::to_string(code);
    }
}

std::string Photometric(uint32_t code) {
    static const char* names[] = {"white is zero", "black is zero", "RGB", "palette", "mask", "CMYK", "YCbCr"};
    return code < 7 ? names[code] : code == 8 ? "CIELab" : "photometric " + std::to_string(code);
}

// A tag's first value (short or long), stored in the entry itself.
uint32_t Value(Reader& file, uint64_t entry, const Layout& layout) {
    uint64_t at = entry + (layout.bigTiff ? BIG_ENTRY_VALUE : ENTRY_VALUE);
    return file.U16(entry + ENTRY_TYPE, layout.big) == TYPE_SHORT ? file.U16(at, layout.big) : file.U32(at, layout.big);
}

std::string DescribeImage(Reader& file, uint64_t ifd, const Layout& layout, Report& report) {
    uint64_t count = layout.bigTiff ? file.U64(ifd, layout.big) : file.U16(ifd, layout.big);
    uint64_t entries = ifd + (layout.bigTiff ? 8 : 2);
    if (count > ENTRY_LIMIT || !file.Has(entries, count * layout.entrySize())) {
        report.Problem("image directory extends past the end of the file");
        count = file.Has(entries, 0) ? std::min<uint64_t>(count, (file.Size() - entries) / layout.entrySize()) : 0;
    }
    uint32_t width = 0, height = 0, bits = 0, compression = 1, photometric = ~0u;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t entry = entries + i * layout.entrySize();
        uint16_t tag = file.U16(entry, layout.big);
        if (tag == TAG_WIDTH) width = Value(file, entry, layout);
        if (tag == TAG_HEIGHT) height = Value(file, entry, layout);
        if (tag == TAG_BITS && file.U32(entry + ENTRY_COUNT, layout.big) == 1) bits = Value(file, entry, layout);
        if (tag == TAG_COMPRESSION) compression = Value(file, entry, layout);
        if (tag == TAG_PHOTOMETRIC) photometric = Value(file, entry, layout);
    }
    std::string text = std::to_string(width) + " x " + std::to_string(height);
    if (bits) text += ", " + std::to_string(bits) + "-bit";
    if (photometric != ~0u) text += ", " + Photometric(photometric);
    return text + ", " + Compression(compression);
}

uint64_t NextDirectory(Reader& file, uint64_t ifd, const Layout& layout) {
    uint64_t count = layout.bigTiff ? file.U64(ifd, layout.big) : file.U16(ifd, layout.big);
    uint64_t next = ifd + (layout.bigTiff ? 8 : 2) + count * layout.entrySize();
    return layout.bigTiff ? file.U64(next, layout.big) : file.U32(next, layout.big);
}

}  // namespace

bool IdentifyTiff(Reader& file, Report& report) {
    bool little = file.Matches(0, "II", 2), big = file.Matches(0, "MM", 2);
    if (!little && !big) return false;
    uint16_t version = file.U16(VERSION, big);
    if (version != CLASSIC && version != BIG) return false;
    Layout layout{big, version == BIG};
    std::string line = std::string(layout.bigTiff ? "BigTIFF image" : "TIFF image") +
                       (big ? ", big-endian" : ", little-endian");
    uint64_t ifd = layout.bigTiff ? file.U64(BIG_FIRST_IFD, big) : file.U32(FIRST_IFD, big);
    if (!file.Has(ifd, layout.bigTiff ? 8 : 2)) {
        report.Add(LineKind::Format, line);
        report.Problem("first image directory lies past the end of the file");
        return true;
    }
    line += ", " + DescribeImage(file, ifd, layout, report);
    uint32_t images = 1;
    for (uint64_t next = NextDirectory(file, ifd, layout); next != 0 && images < IMAGE_LIMIT;
         next = NextDirectory(file, next, layout)) {
        if (next <= ifd || !file.Has(next, layout.bigTiff ? 8 : 2)) {
            report.Problem("image directory chain points outside the file or backwards");
            break;
        }
        ifd = next;
        ++images;
    }
    if (images > 1) line += ", " + Plural(images, "image");
    report.Add(LineKind::Format, line);
    return true;
}

}  // namespace qvrc
