// TIFF images (classic and BigTIFF): the first image's size and kind, and
// how many images the chain of directories holds.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The header and the directory entries, in the byte order the header's
// first two bytes name; BigTIFF widens counts and offsets to 64 bits.
struct TiffHeader {
    char order[2];  // "II" or "MM"
    Either16 version;
    Either32 firstIfd;
};
struct BigTiffHeader {
    char order[2];
    Either16 version, offsetSize, zero;
    Either64 firstIfd;
};
struct TiffEntry {
    Either16 tag, type;
    Either32 count;
    uint8_t value[4];  // the value itself when it fits
};
struct BigTiffEntry {
    Either16 tag, type;
    Either64 count;
    uint8_t value[8];
};
// These structs are laid over file bytes, so padding must not creep in: an Either64 aligned to 8
// bytes would push BigTiffEntry's value from 12 to 16.
static_assert(sizeof(TiffHeader) == 8 && offsetof(BigTiffHeader, firstIfd) == 8);
static_assert(sizeof(TiffEntry) == 12 && sizeof(BigTiffEntry) == 20);
static_assert(offsetof(TiffEntry, value) == 8 && offsetof(BigTiffEntry, value) == 12);
constexpr uint16_t CLASSIC = 42, BIG = 43;
constexpr uint16_t TYPE_SHORT = 3;
constexpr uint16_t TAG_WIDTH = 256, TAG_HEIGHT = 257, TAG_BITS = 258, TAG_COMPRESSION = 259,
                   TAG_PHOTOMETRIC = 262;
constexpr uint32_t ENTRY_LIMIT = 4096, IMAGE_LIMIT = 1000;

// Byte order and width are separate choices: big picks how each number is read, bigTiff how wide
// counts and entries are (8 and 20 bytes instead of 2 and 12).
struct Layout {
    bool big, bigTiff;
    uint64_t entrySize() const { return bigTiff ? sizeof(BigTiffEntry) : sizeof(TiffEntry); }
    uint64_t countSize() const { return bigTiff ? sizeof(Either64) : sizeof(Either16); }
};

// One entry, either kind, as the fields the scanner uses.
struct Entry {
    uint16_t tag = 0, type = 0;
    uint64_t count = 0;
    uint32_t value = 0;  // the first value, short or long
};

// A short fills the first two bytes of the value field in either byte order, so its type must be
// heeded: big-endian 00 08 00 00 is 8 as a short but 524288 as a long.
uint32_t FirstValue(const uint8_t* bytes, uint16_t type, bool big) {
    Either32 value;
    std::memcpy(value.bytes, bytes, sizeof value.bytes);
    Either16 shortValue;
    std::memcpy(shortValue.bytes, bytes, sizeof shortValue.bytes);
    return type == TYPE_SHORT ? shortValue.Value(big) : value.Value(big);
}

Entry ReadEntry(Reader& file, uint64_t at, const Layout& layout) {
    Entry entry;
    if (layout.bigTiff) {
        BigTiffEntry e;
        file.ReadZeroFilled(at, e);
        entry = {e.tag.Value(layout.big), e.type.Value(layout.big), e.count.Value(layout.big), 0};
        entry.value = FirstValue(e.value, entry.type, layout.big);
    } else {
        TiffEntry e;
        file.ReadZeroFilled(at, e);
        entry = {e.tag.Value(layout.big), e.type.Value(layout.big), e.count.Value(layout.big), 0};
        entry.value = FirstValue(e.value, entry.type, layout.big);
    }
    return entry;
}

// The count of entries at a directory's start.
uint64_t EntryCount(Reader& file, uint64_t ifd, const Layout& layout) {
    return layout.bigTiff ? file.U64(ifd, layout.big) : file.U16(ifd, layout.big);
}

std::string Compression(uint32_t code) {
    switch (code) {
        case 1:
            return "uncompressed";
        case 2:
            return "CCITT RLE";
        case 3:
            return "CCITT fax 3";
        case 4:
            return "CCITT fax 4";
        case 5:
            return "LZW";
        case 6:
        case 7:
            return "JPEG";
        case 8:
        case 32946:
            return "Deflate";
        case 32773:
            return "PackBits";
        case 34887:
            return "LERC";
        case 50000:
            return "Zstandard";
        default:
            return "compression " + std::to_string(code);
    }
}

std::string Photometric(uint32_t code) {
    static const char* names[] = {"white is zero", "black is zero", "RGB",  "palette",
                                  "mask",          "CMYK",          "YCbCr"};
    // The table covers codes 0 to 6 by index; 7 has no name and comes out as "photometric 7".
    return code < 7 ? names[code] : code == 8 ? "CIELab" : "photometric " + std::to_string(code);
}

// Scans the directory once, so its entries may come in any order. Damage becomes a problem line
// and a shorter scan, not a failure.
std::string DescribeImage(Reader& file, uint64_t ifd, const Layout& layout, Report& report) {
    uint64_t count = EntryCount(file, ifd, layout);
    uint64_t entries = ifd + layout.countSize();
    // The count is tested first so that the product can't overflow: a BigTIFF count is 64 bits
    // wide and comes straight from the file.
    if (count > ENTRY_LIMIT || !file.Has(entries, count * layout.entrySize())) {
        report.Problem("image directory extends past the end of the file");
        // Only whole entries are kept: with 30 bytes left in a classic file, 30 / 12 gives 2. The
        // Has test guards the subtraction, which would wrap if entries lay past the end.
        count = file.Has(entries, 0)
                    ? std::min<uint64_t>(count, (file.Size() - entries) / layout.entrySize())
                    : 0;
    }
    // These stand when a tag is absent. Compression 1 is the format's own default; photometric
    // uses ~0u because 0 is a real code, "white is zero".
    uint32_t width = 0, height = 0, bits = 0, compression = 1, photometric = ~0u;
    for (uint64_t i = 0; i < count; ++i) {
        Entry entry = ReadEntry(file, entries + i * layout.entrySize(), layout);
        if (entry.tag == TAG_WIDTH) width = entry.value;
        if (entry.tag == TAG_HEIGHT) height = entry.value;
        // With several values, such as 8, 8, 8 for RGB, a classic entry's four bytes hold an
        // offset to them and not a depth, so the depth is left out.
        if (entry.tag == TAG_BITS && uint32_t(entry.count) == 1) bits = entry.value;
        if (entry.tag == TAG_COMPRESSION) compression = entry.value;
        if (entry.tag == TAG_PHOTOMETRIC) photometric = entry.value;
    }
    std::string text = std::to_string(width) + " x " + std::to_string(height);
    if (bits) text += ", " + std::to_string(bits) + "-bit";
    if (photometric != ~0u) text += ", " + Photometric(photometric);
    return text + ", " + Compression(compression);
}

// The link to the next directory sits right behind the entries: a classic directory at 8 with 10
// entries has it at 8 + 2 + 10 * 12 = 130. The count is read afresh, not taken from DescribeImage,
// which may have shortened it.
uint64_t NextDirectory(Reader& file, uint64_t ifd, const Layout& layout) {
    uint64_t next = ifd + layout.countSize() + EntryCount(file, ifd, layout) * layout.entrySize();
    return layout.bigTiff ? file.U64(next, layout.big) : file.U32(next, layout.big);
}

}  // namespace

// The order mark and the version decide; past them the answer is true, and a damaged directory
// only adds a problem.
bool IdentifyTiff(Reader& file, Report& report) {
    bool little = file.Matches(0, "II"), big = file.Matches(0, "MM");
    if (!little && !big) return false;
    TiffHeader header;
    BigTiffHeader bigHeader;
    file.ReadZeroFilled(0, header);
    file.ReadZeroFilled(0, bigHeader);
    uint16_t version = header.version.Value(big);
    if (version != CLASSIC && version != BIG) return false;
    Layout layout{big, version == BIG};
    std::string line = std::string(layout.bigTiff ? "BigTIFF image" : "TIFF image") +
                       (big ? ", big-endian" : ", little-endian");
    uint64_t ifd = layout.bigTiff ? bigHeader.firstIfd.Value(big) : header.firstIfd.Value(big);
    if (!file.Has(ifd, layout.countSize())) {
        report.Add(LineKind::Format, line);
        report.Problem("first image directory lies past the end of the file");
        return true;
    }
    line += ", " + DescribeImage(file, ifd, layout, report);
    uint32_t images = 1;
    // A link of 0 ends the chain. A chain longer than IMAGE_LIMIT is counted as 1000 images.
    for (uint64_t next = NextDirectory(file, ifd, layout); next != 0 && images < IMAGE_LIMIT;
         next = NextDirectory(file, next, layout)) {
        // Each directory must start behind the one before it, so a chain that loops back ends here
        // instead of being counted over and over.
        if (next <= ifd || !file.Has(next, layout.countSize())) {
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
