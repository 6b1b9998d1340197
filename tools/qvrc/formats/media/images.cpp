// Images: PNG (and animated PNG), JPEG, GIF, BMP.
#include <algorithm>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "formats/shared/crc32.h"
#include "read/byte_search.h"
#include "read/layout.h"

namespace qvrc {
namespace {

std::string Size(uint64_t width, uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The signature and the image header chunk, which must come first.
constexpr char PNG_SIGNATURE[] = "\x89PNG\r\n\x1A\n";
struct PngHead {
    char signature[8];
    Be32 chunkLength;
    char chunkType[4];  // "IHDR"
    Be32 width, height;
    uint8_t bitDepth, colourType;
};
static_assert(sizeof(PngHead) == 26);
static_assert(offsetof(PngHead, width) == 16);
static_assert(offsetof(PngHead, colourType) == 25);

const char* PngColours(uint8_t colourType) {
    static const struct {
        uint8_t type;
        const char* name;
    } rows[] = {{0, "grayscale"}, {2, "RGB"}, {3, "palette"}, {4, "grayscale+alpha"}, {6, "RGBA"}};
    for (const auto& row : rows)
        if (row.type == colourType) return row.name;
    return nullptr;
}

// Every chunk: its length, its type, the data, a CRC.
struct PngChunkHeader {
    Be32 length;
    char type[4];
};
struct AnimationControl {  // "acTL", before the first image data
    Be32 frames, plays;
};
static_assert(sizeof(PngChunkHeader) == 8 && sizeof(AnimationControl) == 8);
constexpr uint64_t PNG_CHUNK_CRC = 4;
constexpr int PNG_CHUNK_LIMIT = 256;

// ", animated, 12 frames": an animated PNG says so in its animation
// control chunk, which comes before the image data.
std::string Animation(Reader& file) {
    uint64_t at = sizeof(PNG_SIGNATURE) - 1;
    for (int i = 0; i < PNG_CHUNK_LIMIT; ++i) {
        PngChunkHeader chunk;
        if (!file.Read(at, chunk)) return "";
        std::string type(chunk.type, 4);
        AnimationControl control;
        if (type == "IDAT" || type == "IEND") return "";
        if (type == "acTL" && chunk.length.Value() == sizeof control &&
            file.Read(at + sizeof chunk, control))
            return ", animated, " + Plural(control.frames.Value(), "frame");
        at += sizeof chunk + uint64_t(chunk.length.Value()) + PNG_CHUNK_CRC;
    }
    return "";
}

bool IdentifyPng(Reader& file, Report& report) {
    if (!file.Matches(0, PNG_SIGNATURE)) return false;
    report.compressedAs = "PNG data";
    PngHead head;
    if (!file.Read(0, head) || !file.Matches(offsetof(PngHead, chunkType), "IHDR")) {
        report.Add(LineKind::Format, "PNG image");
        report.Problem("PNG header truncated or missing");
        return true;
    }
    std::string line = "PNG image, " + Size(head.width.Value(), head.height.Value()) + ", " +
                       std::to_string(head.bitDepth) + "-bit";
    if (const char* colours = PngColours(head.colourType)) line += std::string(" ") + colours;
    report.Add(LineKind::Format, line + Animation(file));
    return true;
}

// JPEG's markers and segments: 0xFF, the marker, a big-endian length that
// counts itself; a frame header's segment then gives the image's size.
constexpr char JPEG_SIGNATURE[] = "\xFF\xD8\xFF";  // start of image, then a segment
constexpr uint8_t JPEG_PREFIX = 0xFF;              // before every marker; also fill
constexpr uint8_t JPEG_END_OF_IMAGE = 0xD9;
constexpr uint8_t JPEG_START_OF_SCAN = 0xDA;
constexpr uint8_t JPEG_APP1 = 0xE1;  // EXIF lives here
constexpr uint8_t JPEG_BASELINE = 0xC0, JPEG_PROGRESSIVE = 0xC2;
constexpr uint8_t JPEG_FRAME_FIRST = 0xC0, JPEG_FRAME_LAST = 0xCF;
// In the frame markers' range but not frames: Huffman tables, extensions,
// arithmetic coding conditioning.
constexpr uint8_t JPEG_DHT = 0xC4, JPEG_JPG = 0xC8, JPEG_DAC = 0xCC;
constexpr int JPEG_SEGMENT_LIMIT = 1000;

struct JpegSegment {
    uint8_t prefix, marker;
    Be16 length;
};
static_assert(sizeof(JpegSegment) == 4);

struct JpegFrame {
    JpegSegment segment;
    uint8_t precision;
    Be16 height, width;
};
static_assert(sizeof(JpegFrame) == 9);
static_assert(offsetof(JpegFrame, width) == 7);

bool IsFrameMarker(uint8_t marker) {
    return marker >= JPEG_FRAME_FIRST && marker <= JPEG_FRAME_LAST && marker != JPEG_DHT &&
           marker != JPEG_JPG && marker != JPEG_DAC;
}

std::string FrameDetails(const JpegFrame& frame) {
    uint8_t marker = frame.segment.marker;
    const char* coding = marker == JPEG_PROGRESSIVE ? ", progressive"
                         : marker == JPEG_BASELINE  ? ", baseline"
                                                    : "";
    return ", " + Size(frame.width.Value(), frame.height.Value()) + coding;
}

// Walks the segments up to the frame header; every step moves forward.
bool IdentifyJpeg(Reader& file, Report& report) {
    if (!file.Matches(0, JPEG_SIGNATURE)) return false;
    std::string line = "JPEG image";
    uint64_t at = 2;  // after the start-of-image marker
    for (int step = 0; step < JPEG_SEGMENT_LIMIT; ++step) {
        JpegSegment segment;
        if (!file.Read(at, segment)) {
            report.Problem("JPEG ends before its frame header");
            break;
        }
        if (segment.prefix != JPEG_PREFIX) {
            report.Problem("JPEG segment expected at offset " + std::to_string(at));
            break;
        }
        if (segment.marker == JPEG_PREFIX) {  // fill byte
            ++at;
            continue;
        }
        if (segment.marker == JPEG_END_OF_IMAGE || segment.marker == JPEG_START_OF_SCAN) break;
        uint16_t length = segment.length.Value();
        if (length < sizeof segment.length) {
            report.Problem("JPEG segment of length " + std::to_string(length));
            break;
        }
        JpegFrame frame;
        if (IsFrameMarker(segment.marker) && file.Read(at, frame)) {
            line += FrameDetails(frame);
            break;
        }
        if (segment.marker == JPEG_APP1 && file.Matches(at + sizeof segment, "Exif\0") &&
            line.find("EXIF") == std::string::npos)
            line += " with EXIF data";
        at += 2ull + length;  // the marker, then the length's own count
    }
    report.compressedAs = "JPEG data";
    report.Add(LineKind::Format, line);
    return true;
}

struct GifHeader {
    char signature[3];   // "GIF"
    char version[3];     // "87a" or "89a"
    Le16 width, height;  // the logical screen's
};
static_assert(sizeof(GifHeader) == 10);

bool IdentifyGif(Reader& file, Report& report) {
    if (!file.Matches(0, "GIF87a") && !file.Matches(0, "GIF89a")) return false;
    std::string version = file.Matches(offsetof(GifHeader, version), "87a") ? "87a" : "89a";
    GifHeader header;
    if (!file.Read(0, header)) {
        report.Add(LineKind::Format, "GIF image, version " + version);
        report.compressedAs = "GIF data";
        report.Problem("GIF header truncated");
        return true;
    }
    report.compressedAs = "GIF data";
    report.Add(LineKind::Format, "GIF image, version " + version + ", " +
                                     Size(header.width.Value(), header.height.Value()));
    return true;
}

// A bitmap file header, then an information header whose own size says
// which of its versions it is.
constexpr char BMP_SIGNATURE[] = "BM";
struct BmpFileHeader {
    char signature[2];
    Le32 fileSize;
    Le16 reserved1, reserved2;
    Le32 pixelOffset;
    Le32 headerSize;  // the information header's first field
};
static_assert(sizeof(BmpFileHeader) == 18);
static_assert(offsetof(BmpFileHeader, headerSize) == 14);

constexpr uint32_t BMP_CORE_HEADER = 12;  // OS/2 1.x: 16-bit dimensions
struct BmpCoreHead {
    BmpFileHeader file;
    Le16 width, height, planes, bitCount;
};
static_assert(sizeof(BmpCoreHead) == 26);

struct BmpInfoHead {  // every later version begins so
    BmpFileHeader file;
    Le32 width, height;  // a negative height: rows stored top-down
    Le16 planes, bitCount;
};
static_assert(sizeof(BmpInfoHead) == 30);
static_assert(offsetof(BmpInfoHead, bitCount) == 28);

// BITMAPINFOHEADER, V2, V3, OS/2 2.x, V4, V5.
constexpr uint32_t BMP_INFO_HEADERS[] = {40, 52, 56, 64, 108, 124};

bool IsInfoHeader(uint32_t size) {
    for (uint32_t known : BMP_INFO_HEADERS)
        if (size == known) return true;
    return false;
}

std::string BitsPerPixel(uint16_t bits) { return std::to_string(bits) + " bits per pixel"; }

// "BM" alone is weak: the header size must be one that exists.
bool IdentifyBmp(Reader& file, Report& report) {
    if (!file.Matches(0, BMP_SIGNATURE)) return false;
    BmpFileHeader head;
    uint32_t header = file.Read(0, head) ? head.headerSize.Value() : 0;
    BmpCoreHead core;
    if (header == BMP_CORE_HEADER && file.Read(0, core)) {
        report.Add(LineKind::Format, "BMP image, " + Size(core.width.Value(), core.height.Value()) +
                                         ", " + BitsPerPixel(core.bitCount.Value()));
        return true;
    }
    if (!IsInfoHeader(header)) return false;
    BmpInfoHead info;
    if (!file.Read(0, info)) {
        report.Add(LineKind::Format, "BMP image");
        report.Problem("BMP header truncated");
        return true;
    }
    int32_t width = static_cast<int32_t>(info.width.Value());
    int32_t height = static_cast<int32_t>(info.height.Value());
    uint64_t absoluteHeight = height < 0 ? -static_cast<int64_t>(height) : height;
    report.Add(LineKind::Format, "BMP image, " + Size(width < 0 ? 0 : width, absoluteHeight) +
                                     ", " + BitsPerPixel(info.bitCount.Value()));
    return true;
}

}  // namespace

bool IdentifyImage(Reader& file, Report& report) {
    return IdentifyPng(file, report) || IdentifyJpeg(file, report) || IdentifyGif(file, report) ||
           IdentifyBmp(file, report);
}

// PNG and JPEG found inside another file: a PNG by its header chunk's CRC
// and its chunks walked to the end chunk, a JPEG (which has no checksum)
// by every segment before its image data as the format orders them, and
// its coded data to the end-of-image marker.
namespace {

constexpr uint32_t PNG_CHUNK_LENGTH_MAX = 0x7FFFFFFF;
constexpr uint32_t PNG_END_CRC = 0xAE426082;  // of "IEND" and no data
constexpr uint32_t PNG_CHUNKS_MAX = 1000000;

bool ChunkTypeIsLetters(const char (&type)[4]) {
    for (char c : type)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// The chunks after the header, by their lengths, to an end chunk whose CRC
// holds; where it ends.
bool WalkPngChunks(Reader& object, const ProofContext& context, uint64_t& end) {
    uint64_t at = sizeof(PNG_SIGNATURE) - 1;
    for (uint32_t i = 0; i < PNG_CHUNKS_MAX && context.TimeLeft(); ++i) {
        PngChunkHeader chunk;
        if (!object.Read(at, chunk) || chunk.length.Value() > PNG_CHUNK_LENGTH_MAX ||
            !ChunkTypeIsLetters(chunk.type))
            return false;
        uint64_t next = at + sizeof chunk + chunk.length.Value() + PNG_CHUNK_CRC;
        if (std::string(chunk.type, 4) == "IEND") {
            end = next;
            return chunk.length.Value() == 0 && object.U32(at + sizeof chunk, true) == PNG_END_CRC;
        }
        at = next;
    }
    return false;
}

constexpr uint8_t JPEG_RESTART_FIRST = 0xD0, JPEG_RESTART_LAST = 0xD7, JPEG_TEM = 0x01;
constexpr uint8_t JPEG_SOF_PRECISIONS[] = {8, 12, 16};
constexpr int JPEG_COMPONENTS_MAX = 4;
constexpr uint64_t JPEG_FRAME_COMPONENT = 3, JPEG_SCAN_COMPONENT = 2;

// The markers a JPEG's first segment may have: an application segment,
// tables, a comment, a frame.
bool PlausibleFirstMarker(uint8_t marker) {
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xDB || marker == JPEG_DHT ||
           marker == 0xFE || marker == 0xDD || marker == JPEG_BASELINE ||
           marker == JPEG_PROGRESSIVE;
}

bool FrameHolds(Reader& object, uint64_t at, uint16_t length, std::string& size) {
    JpegFrame frame;
    if (!object.Read(at, frame)) return false;
    uint8_t components = object.U8(at + sizeof frame);
    bool precise = std::find(std::begin(JPEG_SOF_PRECISIONS), std::end(JPEG_SOF_PRECISIONS),
                             frame.precision) != std::end(JPEG_SOF_PRECISIONS);
    size = Size(frame.width.Value(), frame.height.Value());
    return precise && frame.width.Value() && frame.height.Value() && components >= 1 &&
           components <= JPEG_COMPONENTS_MAX &&
           length == sizeof frame - 2 + 1 + JPEG_FRAME_COMPONENT * components;
}

// The coded data after a scan's header: bytes up to the first marker that
// is neither a stuffed zero, a restart nor fill.
bool SkipCodedData(Reader& object, uint64_t& at, const ProofContext& context) {
    constexpr size_t CHUNK = 64 * 1024;
    for (uint64_t start = at; at - start < context.dataLimit && context.TimeLeft();) {
        std::vector<uint8_t> bytes = object.Block(at, CHUNK);
        if (bytes.size() < 2) return false;
        const uint8_t* end = bytes.data() + bytes.size() - 1;
        for (const uint8_t* p = bytes.data(); (p = FindByte(p, end, JPEG_PREFIX)) < end; ++p) {
            uint8_t next = p[1];
            if (next == 0 || next == JPEG_PREFIX ||
                (next >= JPEG_RESTART_FIRST && next <= JPEG_RESTART_LAST))
                continue;
            at += static_cast<uint64_t>(p - bytes.data());
            return true;
        }
        at += bytes.size() - 1;
    }
    return false;
}

// The segments in the format's order, each of a length that fits: a frame
// before its scans, every scan's coded data to the next marker, and the
// end of the image after a scan.
bool WalkJpeg(Reader& object, const ProofContext& context, uint64_t& end, std::string& size) {
    bool frame = false, scanned = false;
    uint64_t at = 2;
    for (int step = 0; step < JPEG_SEGMENT_LIMIT * 100 && context.TimeLeft(); ++step) {
        JpegSegment segment;
        if (!object.Read(at, segment) || segment.prefix != JPEG_PREFIX) return false;
        uint8_t marker = segment.marker;
        if (marker == JPEG_PREFIX) {
            ++at;
            continue;
        }
        if (marker == JPEG_END_OF_IMAGE) {
            end = at + 2;
            return frame && scanned;
        }
        if (marker == JPEG_TEM || (marker >= JPEG_RESTART_FIRST && marker <= JPEG_RESTART_LAST))
            return false;  // no standalone marker lies between segments
        uint16_t length = segment.length.Value();
        if (length < sizeof segment.length) return false;
        if (IsFrameMarker(marker)) {
            if (frame || !FrameHolds(object, at, length, size)) return false;
            frame = true;
        }
        at += 2ull + length;
        if (marker == JPEG_START_OF_SCAN) {
            uint8_t components = object.U8(at - length + 2);
            if (!frame || components < 1 || components > JPEG_COMPONENTS_MAX ||
                length != 2 + 1 + JPEG_SCAN_COMPONENT * components + 3 ||
                !SkipCodedData(object, at, context))
                return false;
            scanned = true;
        }
    }
    return false;
}

}  // namespace

bool ProvePng(Reader& object, const ProofContext& context, ObjectProof& proof) {
    PngHead head;
    constexpr uint64_t HEADER_DATA = 13;
    uint64_t typeAt = offsetof(PngHead, chunkType);
    std::vector<uint8_t> checked = object.Block(typeAt, 4 + HEADER_DATA);
    uint64_t end = 0;
    if (!object.Read(0, head) || !object.Matches(typeAt, "IHDR") ||
        head.chunkLength.Value() != HEADER_DATA || checked.size() != 4 + HEADER_DATA ||
        Crc32(checked) != object.U32(typeAt + 4 + HEADER_DATA, true) || head.width.Value() == 0 ||
        head.height.Value() == 0 || head.width.Value() > PNG_CHUNK_LENGTH_MAX ||
        head.height.Value() > PNG_CHUNK_LENGTH_MAX || !PngColours(head.colourType) ||
        !WalkPngChunks(object, context, end))
        return false;
    proof = {"PNG", Size(head.width.Value(), head.height.Value()), true, end, false};
    return true;
}

bool QuickJpeg(const uint8_t* mark, size_t available) {
    return available < 4 || PlausibleFirstMarker(mark[3]);
}

bool ProveJpeg(Reader& object, const ProofContext& context, ObjectProof& proof) {
    uint64_t end = 0;
    std::string size;
    if (!object.Matches(0, JPEG_SIGNATURE) || !PlausibleFirstMarker(object.U8(3)) ||
        !WalkJpeg(object, context, end, size))
        return false;
    proof = {"JPEG", size, true, end, false};
    return true;
}

}  // namespace qvrc
