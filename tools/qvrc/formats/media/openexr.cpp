// OpenEXR images: the version's flags (tiled, deep, multi-part), and the
// first header's attributes: the data window, the channels and their
// type, the compression, and the software that wrote the file.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The magic number and the version field: the version in its low byte,
// flags above it. Then attributes: a NUL-ended name and type, a size, the
// value; an empty name ends the header.
struct ExrStart {
    Le32 magic;  // 20000630
    Le32 version;
};
struct ExrBox {  // "box2i": the data window, inclusive
    Le32 xMin, yMin, xMax, yMax;
};
struct ExrChannelFields {  // after each channel's NUL-ended name
    Le32 pixelType;
    uint8_t linear, reserved[3];
    Le32 xSampling, ySampling;
};
static_assert(sizeof(ExrStart) == 8 && sizeof(ExrBox) == 16 && sizeof(ExrChannelFields) == 16);
constexpr uint32_t EXR_MAGIC = 20000630;
constexpr uint32_t TILED = 0x200, DEEP = 0x800, MULTI_PART = 0x1000;
constexpr size_t NAME_LIMIT = 256;  // with long names; 32 without
constexpr int ATTRIBUTE_LIMIT = 1000, CHANNEL_LIMIT = 1024;
constexpr size_t LISTED_CHANNELS = 8;

struct Header {
    bool window = false;
    ExrBox box{};
    std::vector<std::string> channels;
    int channelCount = 0;
    std::string channelType, compression, software;
};

std::string Compression(uint8_t code) {
    static const char* names[] = {"uncompressed", "RLE", "ZIPS", "ZIP",  "PIZ",
                                  "PXR24",        "B44", "B44A", "DWAA", "DWAB"};
    return code < 10 ? std::string(names[code]) : "compression " + std::to_string(code);
}

// The channel list: names with their fields, ended by an empty name; the
// type is said once when all share it.
void Channels(TextPolicy texts, Reader& file, uint64_t at, uint64_t end, Header& h) {
    static const char* types[] = {"32-bit unsigned", "half", "float"};
    for (int i = 0; i < CHANNEL_LIMIT && at < end && file.U8(at) != 0; ++i) {
        std::string name = TextBeforeNul(file, at, NAME_LIMIT);
        ExrChannelFields fields;
        if (!file.Read(at + name.size() + 1, fields)) return;
        uint32_t type = fields.pixelType.Value();
        std::string typeName = type < 3 ? types[type] : "type " + std::to_string(type);
        h.channelType = i == 0 || h.channelType == typeName ? typeName : "mixed";
        if (h.channels.size() < ListLimit(texts, LISTED_CHANNELS))
            h.channels.push_back(Printable(texts, name, 16));
        ++h.channelCount;
        at += name.size() + 1 + sizeof fields;
    }
}

// The attributes of the first header; false when they do not read whole.
bool ReadHeader(TextPolicy texts, Reader& file, Header& h) {
    uint64_t at = sizeof(ExrStart);
    for (int i = 0; i < ATTRIBUTE_LIMIT; ++i) {
        if (!file.Has(at, 1)) return false;
        if (file.U8(at) == 0) return true;
        std::string name = TextBeforeNul(file, at, NAME_LIMIT);
        std::string type = TextBeforeNul(file, at + name.size() + 1, NAME_LIMIT);
        uint64_t sizeAt = at + name.size() + 1 + type.size() + 1, value = sizeAt + 4;
        uint64_t size = file.U32(sizeAt);
        if (!file.Has(value, size) || name.size() == NAME_LIMIT || type.size() == NAME_LIMIT)
            return false;
        if (name == "dataWindow" && type == "box2i") h.window = file.Read(value, h.box);
        if (name == "channels" && type == "chlist") Channels(texts, file, value, value + size, h);
        if (name == "compression" && size == 1) h.compression = Compression(file.U8(value));
        if (name == "software" || name == "Software")
            h.software = FieldText(texts, file, value, size, 100);
        at = value + size;
    }
    return false;
}

}  // namespace

bool IdentifyOpenExr(Reader& file, Report& report) {
    ExrStart start;
    if (!file.Read(0, start) || start.magic.Value() != EXR_MAGIC) return false;
    uint32_t version = start.version.Value();
    if ((version & 0xFF) != 1 && (version & 0xFF) != 2) return false;  // the two there are
    Header h;
    bool whole = ReadHeader(report.texts, file, h);
    std::string line = "OpenEXR image, version " + std::to_string(version & 0xFF) + ", " +
                       (version & MULTI_PART ? "multi-part"
                        : version & DEEP     ? "deep"
                        : version & TILED    ? "tiled"
                                             : "scanline");
    int64_t width = int64_t(int32_t(h.box.xMax.Value())) - int32_t(h.box.xMin.Value()) + 1;
    int64_t height = int64_t(int32_t(h.box.yMax.Value())) - int32_t(h.box.yMin.Value()) + 1;
    if (h.window && width > 0 && height > 0)
        line += ", " + std::to_string(width) + " x " + std::to_string(height);
    else if (h.window)
        report.Problem("OpenEXR data window is empty (" + std::to_string(width) + " x " +
                       std::to_string(height) + ")");
    if (h.channelCount)
        line += ", " + Plural(h.channelCount, "channel") + " (" +
                JoinLimited(report.texts, h.channels, 40) +
                (size_t(h.channelCount) > h.channels.size() ? " ..." : "") + ") " + h.channelType;
    if (!h.compression.empty()) line += ", " + h.compression + " compression";
    report.Add(LineKind::Format, line);
    report.compressedAs = "OpenEXR data";
    if (!h.software.empty()) report.Add(LineKind::Creator, h.software);
    if (!whole) report.Problem("OpenEXR header runs past the end of the file");
    return true;
}

}  // namespace qvrc
