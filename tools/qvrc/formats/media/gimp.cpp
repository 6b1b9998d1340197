// GIMP's own files: XCF images (size, mode, precision, layers), brushes
// (.gbr) and patterns (.pat), each with its name.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// XCF: "gimp xcf ", then "file" (version 0) or "v" and three digits, a
// NUL; the canvas, the base type and (from version 4) the precision; then
// the image's properties (type and length, ended by type 0), and the
// offsets of the layers (64-bit from version 11), ended by a zero.
struct XcfHeader {
    char magic[9];  // "gimp xcf "
    char version[4];
    char nul;
    Be32 width, height, baseType;
};
struct XcfProperty {
    Be32 type, length;
};
static_assert(sizeof(XcfHeader) == 26 && sizeof(XcfProperty) == 8);
constexpr uint32_t XCF_WIDE_OFFSETS = 11, XCF_PRECISION = 4, XCF_PRECISION_CODES = 7;
constexpr int PROPERTY_LIMIT = 1000, LAYER_LIMIT = 100000;
constexpr uint32_t SIDE_LIMIT = 524288;  // GIMP's largest canvas

bool XcfVersion(const XcfHeader& h, uint32_t& version) {
    if (HasSignature(h.version, "file")) return version = 0, true;
    uint64_t number = 0;
    if (h.version[0] != 'v' || !NumberFieldBytes(h.version + 1, 3, 10, number)) return false;
    version = static_cast<uint32_t>(number);
    return true;
}

std::string BaseType(uint32_t type) {
    return type == 0 ? "RGB" : type == 1 ? "grayscale" : type == 2 ? "indexed" : "";
}

// From version 7 the precision is the component's kind (hundreds) and its
// curve (50 for the perceptual one).
std::string Precision(uint32_t version, uint32_t code) {
    if (version < XCF_PRECISION_CODES) return "";
    static const char* kinds[] = {"", "8-bit",        "16-bit",       "32-bit",
                                  "", "16-bit float", "32-bit float", "64-bit float"};
    uint32_t kind = code / 100, curve = code % 100;
    if (kind >= 8 || !*kinds[kind] || (curve != 0 && curve != 50)) return "";
    return std::string(", ") + kinds[kind] + (curve ? " perceptual" : " linear");
}

// The layers' offsets after the properties; false when they do not lie in
// the file.
bool CountLayers(Reader& file, uint64_t at, uint32_t version, uint64_t& layers) {
    for (int i = 0; i < PROPERTY_LIMIT; ++i) {
        XcfProperty p;
        if (!file.Read(at, p)) return false;
        at += sizeof p + uint64_t(p.length.Value());
        if (p.type.Value() == 0) break;
    }
    uint64_t width = version >= XCF_WIDE_OFFSETS ? 8 : 4;
    for (layers = 0; layers < LAYER_LIMIT; ++layers, at += width) {
        if (!file.Has(at, width)) return false;
        uint64_t offset = width == 8 ? file.U64(at, true) : file.U32(at, true);
        if (offset == 0) return true;
        if (offset >= file.Size()) return false;
    }
    return false;
}

bool IdentifyXcf(Reader& file, Report& report) {
    XcfHeader h;
    uint32_t version = 0;
    if (!file.Read(0, h) || !HasSignature(h.magic, "gimp xcf ") || h.nul != 0 ||
        !XcfVersion(h, version))
        return false;
    uint32_t width = h.width.Value(), height = h.height.Value();
    std::string mode = BaseType(h.baseType.Value());
    if (width == 0 || height == 0 || width > SIDE_LIMIT || height > SIDE_LIMIT || mode.empty())
        return false;
    uint64_t properties = sizeof h;
    std::string line = "GIMP image (XCF), version " + std::to_string(version) + ", " +
                       std::to_string(width) + " x " + std::to_string(height) + ", " + mode;
    if (version >= XCF_PRECISION) {
        line += Precision(version, file.U32(properties, true));
        properties += 4;
    }
    uint64_t layers = 0;
    if (CountLayers(file, properties, version, layers))
        line += ", " + Plural(layers, "layer");
    else
        report.Problem("XCF properties or layer offsets run past the end of the file");
    report.Add(LineKind::Format, line);
    return true;
}

// Brushes (version 2) and patterns (version 1) share the start of their
// header: its size (the name, NUL-ended, fills the rest), the version, the
// size and the bytes a pixel; then a brush's "GIMP" and spacing (in percent
// of its width), a pattern's "GPAT".
struct GimpHeader {
    Be32 headerSize, version, width, height, bytes;
    char magic[4];
};
static_assert(sizeof(GimpHeader) == 24);
constexpr uint32_t BRUSH_VERSION = 2, PATTERN_VERSION = 1, NAME_LIMIT = 256;

std::string Pixels(uint32_t bytes) {
    static const char* kinds[] = {"", "grayscale", "grayscale with alpha", "RGB", "RGBA"};
    return bytes <= 4 ? kinds[bytes] : "";
}

// The header's size must be its fixed part and the name, and the pixels
// must fit the file.
bool IdentifyBrushOrPattern(Reader& file, Report& report) {
    GimpHeader h;
    if (!file.Read(0, h)) return false;
    bool brush = HasSignature(h.magic, "GIMP") && h.version.Value() == BRUSH_VERSION;
    bool pattern = HasSignature(h.magic, "GPAT") && h.version.Value() == PATTERN_VERSION;
    uint64_t fixed = sizeof h + (brush ? sizeof(Be32) : 0), size = h.headerSize.Value();
    uint64_t width = h.width.Value(), height = h.height.Value();
    std::string pixels = Pixels(h.bytes.Value());
    if ((!brush && !pattern) || size <= fixed || size > fixed + NAME_LIMIT || width == 0 ||
        height == 0 || pixels.empty() || width > SIDE_LIMIT || height > SIDE_LIMIT ||
        file.U8(size - 1) != 0)
        return false;
    std::string name = FieldText(report.texts, file, fixed, size - fixed);
    std::string line = std::string(brush ? "GIMP brush, " : "GIMP pattern, ") +
                       std::to_string(width) + " x " + std::to_string(height) + ", " + pixels;
    if (brush) line += ", spacing " + std::to_string(file.U32(sizeof h, true)) + "%";
    report.Add(LineKind::Format, line + (name.empty() ? "" : ", name " + Quoted(name)));
    if (!file.Holds(size, width * height, h.bytes.Value()))
        report.Problem(std::string(brush ? "GIMP brush's" : "GIMP pattern's") +
                       " pixels run past the end of the file");
    return true;
}

// A brush's bytes, header and pixels, when the header at `at` is one;
// 0 when it is none.
uint64_t BrushBytes(Reader& file, uint64_t at, uint32_t& width, uint32_t& height) {
    GimpHeader h;
    if (!file.Read(at, h) || !HasSignature(h.magic, "GIMP") || h.version.Value() != BRUSH_VERSION)
        return 0;
    uint64_t size = h.headerSize.Value();
    width = h.width.Value(), height = h.height.Value();
    if (size <= sizeof h + 4 || size > sizeof h + 4 + NAME_LIMIT || width == 0 || height == 0 ||
        width > SIDE_LIMIT || height > SIDE_LIMIT || Pixels(h.bytes.Value()).empty())
        return 0;
    return size + uint64_t(width) * height * h.bytes.Value();
}

// A brush pipe (.gih): a line with its name, a line with the count of its
// brushes and how they are chosen, then the brushes one after another.
constexpr size_t PIPE_LINE_LIMIT = 1024;
constexpr uint64_t PIPE_LIMIT = 10000;

bool IdentifyBrushPipe(Reader& file, Report& report) {
    std::vector<uint8_t> head = file.Block(0, 2 * PIPE_LINE_LIMIT);
    std::string text(head.begin(), head.end());
    size_t first = text.find('\n'), second = text.find('\n', first + 1);
    if (first == std::string::npos || first == 0 || first > NAME_LIMIT ||
        second == std::string::npos || text.find('\0') < second)
        return false;
    std::string counts = text.substr(first + 1, second - first - 1);
    uint64_t brushes = 0;
    size_t digits = counts.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos || counts[digits] != ' ' ||
        !NumberFieldBytes(counts.data(), digits, 10, brushes) || brushes == 0 ||
        brushes > PIPE_LIMIT)
        return false;
    uint32_t width = 0, height = 0;
    uint64_t at = second + 1, bytes = BrushBytes(file, at, width, height);
    if (bytes == 0) return false;
    uint64_t whole = 0;
    for (uint32_t w, h; whole < brushes && bytes && file.Has(at, bytes); ++whole)
        at += bytes, bytes = BrushBytes(file, at, w, h);
    std::string name = Printable(report.texts, text.substr(0, first), 40);
    std::string count = std::to_string(brushes) + (brushes == 1 ? " brush" : " brushes");
    report.Add(LineKind::Format, "GIMP brush pipe (animated brush), " + count + ", the first " +
                                     std::to_string(width) + " x " + std::to_string(height) +
                                     ", name " + Quoted(name));
    if (whole < brushes)
        report.Problem("GIMP brush pipe holds " + std::to_string(whole) + " of its " + count +
                       " whole");
    return true;
}

// A parametric brush (.vbr): text lines, "GIMP-VBR", the version (1.0, or
// 1.5 with a shape after the name), the name, then the numbers that draw it.
bool IdentifyParametricBrush(Reader& file, Report& report) {
    bool shaped = file.Matches(0, "GIMP-VBR\n1.5\n");
    if (!shaped && !file.Matches(0, "GIMP-VBR\n1.0\n")) return false;
    std::vector<uint8_t> head = file.Block(0, PIPE_LINE_LIMIT);
    std::string text(head.begin(), head.end());
    constexpr size_t VERSION_AT = 9, VERSION = 3, NAME_AT = 13;  // the lines' places
    size_t end = text.find('\n', NAME_AT), shapeEnd = text.find('\n', end + 1);
    if (end == std::string::npos || (shaped && shapeEnd == std::string::npos)) return false;
    std::string shape =
        shaped ? Printable(report.texts, text.substr(end + 1, shapeEnd - end - 1), 20) : "";
    report.Add(LineKind::Format,
               std::string("GIMP parametric brush, version ") + text.substr(VERSION_AT, VERSION) +
                   (shaped ? ", " + shape : "") + ", name " +
                   Quoted(Printable(report.texts, text.substr(NAME_AT, end - NAME_AT), 40)));
    return true;
}

}  // namespace

bool IdentifyGimp(Reader& file, Report& report) {
    return IdentifyXcf(file, report) || IdentifyBrushOrPattern(file, report) ||
           IdentifyBrushPipe(file, report) || IdentifyParametricBrush(file, report);
}

}  // namespace qvrc
