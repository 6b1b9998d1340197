// RIFF files: WAV audio, AVI video and WebP images, by their form type and
// first chunks.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/byte_search.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The file's header and every chunk's.
struct ChunkHeader {
    char id[4];
    // Counts the data alone, neither these 8 bytes nor the pad byte after an odd size.
    Le32 size;
};
struct RiffHeader {
    ChunkHeader chunk;  // "RIFF"
    char form[4];
};
static_assert(sizeof(ChunkHeader) == 8 && sizeof(RiffHeader) == 12);
// Bounds the walk in a file made of very many tiny chunks.
constexpr int CHUNK_LIMIT = 1000;

// WAVE "fmt " chunk.
struct WaveFormatChunk {
    Le16 tag, channels;
    Le32 rate, byteRate;
    Le16 blockAlign, bits;
};
static_assert(sizeof(WaveFormatChunk) == 16 && offsetof(WaveFormatChunk, bits) == 14);

// AVI main header ("avih") and stream header ("strh").
struct AviMainHeader {
    Le32 frameMicroseconds, maxBytesPerSecond, padding, flags, frames, initialFrames, streams;
    Le32 bufferSize, width, height;
};
static_assert(offsetof(AviMainHeader, frames) == 16 && offsetof(AviMainHeader, width) == 32);
constexpr uint64_t AVI_MAIN_HEADER_SIZE = 40;
// Just the start of the stream header: enough to tell a video stream and name its codec.
struct AviStreamHeader {
    char type[4], handler[4];
};
constexpr size_t AVI_HEADER_SEARCH = 16 * 1024;

// WebP image chunks' first bytes.
struct Vp8Head {
    uint8_t frameTag[3], startCode[3];  // 9D 01 2A
    Le16 width, height;                 // the low 14 bits
};
struct Vp8lHead {
    uint8_t signature;  // 0x2F
    Le32 sizes;         // width - 1 and height - 1, 14 bits each
};
struct Vp8xHead {
    uint8_t flags, reserved[3];
    uint8_t width[3], height[3];  // minus one, 24-bit little-endian
};
static_assert(offsetof(Vp8Head, width) == 6 && sizeof(Vp8lHead) == 5 && sizeof(Vp8xHead) == 10);
constexpr uint8_t VP8_START_CODE[] = {0x9D, 0x01, 0x2A}, VP8L_SIGNATURE = 0x2F;
constexpr uint8_t VP8X_ANIMATION = 0x02, VP8X_ALPHA = 0x10;

uint32_t Le24(const uint8_t (&bytes)[3]) {
    return bytes[0] | bytes[1] << 8 | uint32_t(bytes[2]) << 16;
}

// `data` is the file offset just past the chunk's head; `size` is what the head states, not
// checked against the file's length.
struct Chunk {
    uint64_t data = 0, size = 0;
    bool found = false;
};

// The first chunk `id` among the top-level chunks.
Chunk FindChunk(Reader& file, const char* id) {
    uint64_t at = sizeof(RiffHeader);
    ChunkHeader chunk;
    // Ends at the first head that does not read whole, which is how a walk past the end of the
    // file stops.
    for (int i = 0; i < CHUNK_LIMIT && file.Read(at, chunk); ++i) {
        uint64_t size = chunk.size.Value();
        if (std::string(chunk.id, 4) == std::string(id, 4)) return {at + sizeof chunk, size, true};
        // Chunks start at even offsets, so an odd size is followed by one pad byte: a 5-byte chunk
        // at 12 puts the next at 12 + 8 + 5 + 1 = 26. The 64-bit `at` keeps a huge 32-bit size
        // from wrapping the walk backwards.
        at += sizeof chunk + size + (size & 1);
    }
    return {};
}

std::string Wave(Reader& file, Report& report) {
    Chunk format = FindChunk(file, "fmt ");
    WaveFormatChunk fmt;
    // A found chunk only means its head was read; the 16 bytes of fields may still be cut off.
    if (!format.found || !file.Read(format.data, fmt)) {
        report.Problem("WAV format chunk missing or truncated");
        return "WAV audio";
    }
    std::string line =
        "WAV audio, " + WaveFormatName(fmt.tag.Value()) + ", " + std::to_string(fmt.bits.Value()) +
        "-bit, " + Channels(fmt.channels.Value()) + ", " + std::to_string(fmt.rate.Value()) + " Hz";
    Chunk data = FindChunk(file, "data");
    uint32_t byteRate = fmt.byteRate.Value();
    // Stated data size over bytes per second: 1764000 bytes at 176400 give 10 seconds. A zero rate
    // leaves the length out, as there is nothing to divide by.
    if (data.found && byteRate) line += ", " + Seconds(data.size, byteRate);
    if (!data.found) report.Problem("WAV data chunk missing");
    return line;
}

std::string Avi(Reader& file, Report& report) {
    std::vector<uint8_t> head = file.Block(0, AVI_HEADER_SEARCH);
    std::string_view text = View(head);
    // AVI keeps its headers inside nested lists, which FindChunk steps over whole, so the id is
    // searched for in the raw bytes. The block starts at 0, so a position in `text` is also a file
    // offset.
    size_t avih = Find(text, "avih");
    AviMainHeader main;
    if (avih == std::string_view::npos ||
        !file.Has(avih + sizeof(ChunkHeader), AVI_MAIN_HEADER_SIZE)) {
        report.Problem("AVI main header missing or truncated");
        return "AVI video";
    }
    // The test above has made sure of all 40 bytes, the whole of `main`.
    file.Read(avih + sizeof(ChunkHeader), main);
    std::string line = "AVI video, " + std::to_string(main.width.Value()) + " x " +
                       std::to_string(main.height.Value());
    // Microseconds per frame: 40000 gives 25.00 frames per second. Zero must skip this, since it
    // is the divisor.
    if (uint32_t micro = main.frameMicroseconds.Value()) {
        char fps[32];
        std::snprintf(fps, sizeof fps, ", %.2f frames per second", 1e6 / micro);
        line += fps;
    }
    line +=
        ", " + Plural(main.frames.Value(), "frame") + ", " + Plural(main.streams.Value(), "stream");
    // Each stream has its own "strh"; the search resumes after the last hit until one is of type
    // "vids", so a sound stream listed first does not supply the codec.
    for (size_t strh = Find(text, "strh"); strh != std::string_view::npos;
         strh = Find(text, "strh", strh + 4)) {
        AviStreamHeader stream;
        if (file.Read(strh + sizeof(ChunkHeader), stream) && HasSignature(stream.type, "vids")) {
            std::string codec = FieldText(report.texts, stream.handler, 4);
            if (!codec.empty()) line += ", codec " + Quoted(codec);
            break;
        }
    }
    return line;
}

std::string WebP(Reader& file, Report& report) {
    uint64_t first = sizeof(RiffHeader), data = first + sizeof(ChunkHeader);
    Vp8Head vp8;
    Vp8lHead vp8l;
    Vp8xHead vp8x;
    std::string size;
    // Three readings of the same bytes; the chunk's id below decides which one counts. Zero
    // filling keeps the fields defined when the file ends early.
    file.ReadZeroFilled(data, vp8);
    file.ReadZeroFilled(data, vp8l);
    file.ReadZeroFilled(data, vp8x);
    if (file.Matches(first, "VP8 ") &&
        std::equal(vp8.startCode, vp8.startCode + 3, VP8_START_CODE)) {
        // The mask drops the two scaling bits above each side: 0x4280 becomes 0x0280, 640.
        size = std::to_string(vp8.width.Value() & 0x3FFF) + " x " +
               std::to_string(vp8.height.Value() & 0x3FFF) + ", lossy";
    } else if (file.Matches(first, "VP8L") && vp8l.signature == VP8L_SIGNATURE) {
        uint32_t bits = vp8l.sizes.Value();
        // For 800 x 600 the low 14 bits hold 799 and the next 14 hold 599. The shift binds tighter
        // than the mask, so the four bits left on top are cut off.
        size = std::to_string((bits & 0x3FFF) + 1) + " x " +
               std::to_string((bits >> 14 & 0x3FFF) + 1) + ", lossless";
    } else if (file.Matches(first, "VP8X")) {
        // The canvas size: bytes 7F 07 00 read as 0x77F, 1919, so the width is 1920.
        size = std::to_string(Le24(vp8x.width) + 1) + " x " +
               std::to_string(Le24(vp8x.height) + 1) + ", extended";
        if (vp8x.flags & VP8X_ANIMATION) size += ", animated";
        if (vp8x.flags & VP8X_ALPHA) size += ", with alpha";
    } else {
        report.Problem("WebP image chunk missing or unknown");
        return "WebP image";
    }
    return "WebP image, " + size;
}

}  // namespace

// Once "RIFF" and the 12-byte header are there the file is accepted, whatever its form; faults
// further in become problems on the report, not a refusal.
bool IdentifyRiff(Reader& file, Report& report) {
    RiffHeader header;
    if (!file.Matches(0, "RIFF") || !file.Read(0, header)) return false;
    std::string form(header.form, 4), line;
    if (form == "WAVE")
        line = Wave(file, report);
    else if (form == "AVI ")
        line = Avi(file, report);
    else if (form == "WEBP") {
        line = WebP(file, report);
        report.compressedAs = "WebP data";
    } else if (form == "ACON")
        line = "Windows animated cursor (RIFF)";
    else
        line = "RIFF data, form " + Quoted(FieldText(report.texts, header.form, 4));
    report.Add(LineKind::Format, line);
    // The stated size leaves out the first 8 bytes: a whole file of 1000 bytes says 992. Widening
    // before the addition keeps a size near 4 GiB from wrapping to a small one. Extra bytes after
    // the RIFF data are not reported.
    if (uint64_t(header.chunk.size.Value()) + sizeof(ChunkHeader) > file.Size())
        report.Problem("RIFF data extends past the end of the file (truncated?)");
    return true;
}

}  // namespace qvrc
