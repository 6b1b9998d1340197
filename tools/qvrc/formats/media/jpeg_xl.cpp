// JPEG XL: the container (its boxes, the codestream in "jxlc" or the first
// "jxlp") and the bare codestream, whose size header and the start of its
// image metadata give the picture's size, depth and colours.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The codestream's fields are bits, least significant first.
class Bits {
public:
    explicit Bits(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint32_t Read(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++at_) {
            if (at_ / 8 >= bytes_.size()) {
                short_ = true;
                return 0;
            }
            value |= uint32_t(bytes_[at_ / 8] >> (at_ % 8) & 1) << i;
        }
        return value;
    }
    bool Bool() { return Read(1) != 0; }
    // A U32 field: two bits choose one of four ways, each a constant plus
    // a number of bits.
    struct Way {
        uint32_t offset;
        int bits;
    };
    uint32_t U32(Way a, Way b, Way c, Way d) {
        Way ways[] = {a, b, c, d};
        Way way = ways[Read(2)];
        return way.offset + Read(way.bits);
    }
    bool Short() const { return short_; }

private:
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
    bool short_ = false;
};

constexpr uint8_t CODESTREAM[] = {0xFF, 0x0A};
constexpr size_t HEADER_BYTES = 64;  // the size header and the metadata's start, and more
// A side of at most 2^30, as the format's highest level allows.
constexpr uint64_t SIDE_LIMIT = 1u << 30;

// The size header: a height divisible by 8 in 5 bits, or any in a U32; a
// ratio (0: the width stated the same way; else a fixed aspect ratio).
bool ReadSize(Bits& b, uint64_t& width, uint64_t& height) {
    using Way = Bits::Way;
    bool div8 = b.Bool();
    height = div8 ? (b.Read(5) + 1) * 8ull : b.U32(Way{1, 9}, Way{1, 13}, Way{1, 18}, Way{1, 30});
    uint32_t ratio = b.Read(3);
    static const uint32_t numerators[] = {0, 1, 12, 4, 3, 16, 5, 2};
    static const uint32_t denominators[] = {1, 1, 10, 3, 2, 9, 4, 1};
    if (ratio == 0)
        width =
            div8 ? (b.Read(5) + 1) * 8ull : b.U32(Way{1, 9}, Way{1, 13}, Way{1, 18}, Way{1, 30});
    else
        width = height * numerators[ratio] / denominators[ratio];
    return !b.Short() && height <= SIDE_LIMIT && width <= SIDE_LIMIT;
}

// The preview's and the animation's headers, read only to step past them.
void SkipPreview(Bits& b) {
    using Way = Bits::Way;
    bool div8 = b.Bool();
    auto side = [&] {
        if (div8)
            b.U32(Way{16, 0}, Way{32, 0}, Way{1, 5}, Way{33, 9});
        else
            b.U32(Way{1, 6}, Way{65, 8}, Way{321, 10}, Way{1345, 12});
    };
    side();
    if (b.Read(3) == 0) side();
}

void SkipAnimation(Bits& b) {
    using Way = Bits::Way;
    b.U32(Way{100, 0}, Way{1000, 0}, Way{1, 10}, Way{1, 30});  // ticks a second
    b.U32(Way{1, 0}, Way{1001, 0}, Way{1, 8}, Way{1, 10});
    b.U32(Way{0, 0}, Way{0, 3}, Way{0, 16}, Way{0, 32});  // loops
    b.Bool();                                             // time codes
}

// The colours after the depth: the extra channels (one of default
// settings is alpha; one of other settings is not read past), then the
// colour encoding's colour space unless an ICC profile gives it.
std::string Colours(Bits& b) {
    using Way = Bits::Way;
    b.Bool();  // 16-bit buffers for modular coding
    uint32_t extra = b.U32(Way{0, 0}, Way{1, 0}, Way{2, 4}, Way{1, 12});
    bool alpha = false;
    for (uint32_t i = 0; i < extra; ++i) {
        if (!b.Bool()) return "";  // settings of its own
        alpha |= i == 0;
    }
    b.Bool();  // XYB-encoded
    std::string space = "RGB";
    if (!b.Bool()) {
        if (b.Bool()) return "";  // an ICC profile says
        uint32_t code = b.U32(Way{0, 0}, Way{1, 0}, Way{2, 4}, Way{18, 6});
        space = code == 0 ? "RGB" : code == 1 ? "grayscale" : "";
    }
    if (b.Short() || space.empty()) return "";
    return alpha ? (space == "RGB" ? "RGBA" : space + " with alpha") : space;
}

// The image metadata up to the colours: all defaults (8-bit RGB), or the
// orientation, intrinsic size, preview and animation, then the depth.
std::string Depth(Bits& b, bool& animated) {
    using Way = Bits::Way;
    animated = false;
    if (b.Bool()) return "8-bit RGB";
    if (b.Bool()) {
        b.Read(3);  // orientation
        uint64_t w, h;
        if (b.Bool()) ReadSize(b, w, h);
        if (b.Bool()) SkipPreview(b);
        animated = b.Bool();
        if (animated) SkipAnimation(b);
    }
    bool floating = b.Bool();
    uint32_t bits = floating ? b.U32(Way{32, 0}, Way{16, 0}, Way{24, 0}, Way{1, 6})
                             : b.U32(Way{8, 0}, Way{10, 0}, Way{12, 0}, Way{1, 6});
    if (floating) b.Read(4);  // the exponent's bits
    if (b.Short() || bits > 32) return "";
    std::string colours = Colours(b);
    return std::to_string(bits) + (floating ? "-bit float" : "-bit") +
           (colours.empty() ? "" : " " + colours);
}

// "32 x 32, 8-bit"; empty when the codestream at `at` does not start so.
std::string Codestream(Reader& file, uint64_t at) {
    std::vector<uint8_t> head = file.Block(at, HEADER_BYTES);
    if (head.size() < sizeof CODESTREAM || head[0] != CODESTREAM[0] || head[1] != CODESTREAM[1])
        return "";
    Bits b(std::vector<uint8_t>(head.begin() + 2, head.end()));
    uint64_t width, height;
    if (!ReadSize(b, width, height)) return "";
    bool animated = false;
    std::string depth = Depth(b, animated);
    std::string text = std::to_string(width) + " x " + std::to_string(height);
    if (!depth.empty()) text += ", " + depth;
    return text + (animated ? ", animated" : "");
}

// The container: the signature box, then boxes of a 32-bit size (1: a
// 64-bit size follows; 0: to the end) and a type.
constexpr char CONTAINER[] = "\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A";
struct Box {
    Be32 size;
    char type[4];
};
static_assert(sizeof(Box) == 8);
constexpr int BOX_LIMIT = 1000;

bool IdentifyContainer(Reader& file, Report& report) {
    constexpr uint64_t FILE_TYPE = sizeof CONTAINER - 1 + sizeof(Be32);  // past its size
    if (!file.Matches(0, CONTAINER) || !file.Matches(FILE_TYPE, "ftypjxl ")) return false;
    std::string picture;
    uint64_t at = sizeof CONTAINER - 1;
    Box box;
    for (int i = 0; i < BOX_LIMIT && file.Read(at, box); ++i) {
        uint64_t size = box.size.Value(), header = sizeof box;
        if (size == 1) size = file.U64(at + sizeof box, true), header += 8;
        if (size == 0) size = file.Size() - at;
        if (size < header || !file.Has(at, size)) {
            report.Problem("JPEG XL box " + Quoted(FieldText(report.texts, box.type, 4)) +
                           " at offset " + std::to_string(at) + " does not fit the file");
            break;
        }
        std::string type(box.type, 4);
        if (type == "jxlc") picture = Codestream(file, at + header);
        if (type == "jxlp") picture = Codestream(file, at + header + 4);  // after its index
        if (type == "jxlc" || type == "jxlp") break;
        at += size;
    }
    if (picture.empty()) report.Problem("JPEG XL container without a codestream that starts well");
    report.Add(LineKind::Format,
               "JPEG XL image (container)" + (picture.empty() ? "" : ", " + picture));
    return true;
}

}  // namespace

bool IdentifyJpegXl(Reader& file, Report& report) {
    if (!IdentifyContainer(file, report)) return false;
    report.compressedAs = "JPEG XL data";
    return true;
}

// Two bytes of signature: the size header and the metadata after it must
// read whole, with a depth that exists.
bool IdentifyJpegXlCodestream(Reader& file, Report& report) {
    std::string picture = Codestream(file, 0);
    if (picture.find("-bit") == std::string::npos) return false;
    report.Add(LineKind::Format, "JPEG XL image (codestream), " + picture);
    report.compressedAs = "JPEG XL data";
    return true;
}

}  // namespace qvrc
