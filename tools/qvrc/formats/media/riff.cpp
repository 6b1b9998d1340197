// RIFF files: WAV audio, AVI video and WebP images, by their form type and
// first chunks.
#include <cstdio>
#include <string>

#include "report/fields.h"
#include "formats/formats.h"

namespace qvrc {
namespace {

constexpr uint64_t RIFF_SIZE = 4, RIFF_FORM = 8, RIFF_CHUNKS = 12, CHUNK_HEADER = 8;
constexpr int CHUNK_LIMIT = 1000;

// WAVE "fmt " chunk.
constexpr uint64_t FMT_TAG = 0, FMT_CHANNELS = 2, FMT_RATE = 4, FMT_BYTE_RATE = 8, FMT_BITS = 14;

// AVI main header ("avih") and stream header ("strh").
constexpr uint64_t AVIH_FRAME_MICROSECONDS = 0, AVIH_FRAMES = 16, AVIH_STREAMS = 24, AVIH_WIDTH = 32,
                   AVIH_HEIGHT = 36;
constexpr uint64_t STRH_TYPE = 0, STRH_HANDLER = 4;
constexpr size_t AVI_HEADER_SEARCH = 16 * 1024;

// WebP image chunks.
constexpr uint64_t VP8_WIDTH = 6, VP8_HEIGHT = 8, VP8L_SIZES = 1, VP8X_FLAGS = 0, VP8X_WIDTH = 4, VP8X_HEIGHT = 7;
constexpr uint8_t VP8X_ANIMATION = 0x02, VP8X_ALPHA = 0x10;

struct Chunk {
    uint64_t data = 0, size = 0;
    bool found = false;
};

// The first chunk `id` among the top-level chunks.
Chunk FindChunk(Reader& file, const char* id) {
    uint64_t at = RIFF_CHUNKS;
    for (int i = 0; i < CHUNK_LIMIT && file.Has(at, CHUNK_HEADER); ++i) {
        uint64_t size = file.U32(at + 4);
        if (file.Matches(at, id, 4)) return {at + CHUNK_HEADER, size, true};
        at += CHUNK_HEADER + size + (size & 1);
    }
    return {};
}

std::string WaveFormat(uint16_t tag) {
    switch (tag) {
    case 0x0001: return "PCM";
    case 0x0002: return "Microsoft ADPCM";
    case 0x0003: return "IEEE float";
    case 0x0006: return "A-law";
    case 0x0007: return "mu-law";
    case 0x0011: return "IMA ADPCM";
    case 0x0055: return "MPEG layer 3";
    case 0xFFFE: return "extensible";
    default: return "format " + Hex(tag);
    }
}

std::string Channels(uint16_t count) {
    return count == 1 ? "mono" : count == 2 ? "stereo" : std::to_string(count) + " channels";
}

std::string Wave(Reader& file, Report& report) {
    Chunk format = FindChunk(file, "fmt ");
    if (!format.found || !file.Has(format.data, 16)) {
        report.Problem("WAV format chunk missing or truncated");
        return "WAV audio";
    }
    std::string line = "WAV audio, " + WaveFormat(file.U16(format.data + FMT_TAG)) + ", " +
                       std::to_string(file.U16(format.data + FMT_BITS)) + "-bit, " +
                       Channels(file.U16(format.data + FMT_CHANNELS)) + ", " +
                       std::to_string(file.U32(format.data + FMT_RATE)) + " Hz";
    Chunk data = FindChunk(file, "data");
    uint32_t byteRate = file.U32(format.data + FMT_BYTE_RATE);
    if (data.found && byteRate) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, ", %.1f s", double(data.size) / byteRate);
        line += seconds;
    }
    if (!data.found) report.Problem("WAV data chunk missing");
    return line;
}

std::string Avi(Reader& file, Report& report) {
    std::vector<uint8_t> head = file.Block(0, AVI_HEADER_SEARCH);
    std::string text(head.begin(), head.end());
    size_t avih = text.find("avih");
    if (avih == std::string::npos || !file.Has(avih + CHUNK_HEADER, 40)) {
        report.Problem("AVI main header missing or truncated");
        return "AVI video";
    }
    uint64_t at = avih + CHUNK_HEADER;
    std::string line = "AVI video, " + std::to_string(file.U32(at + AVIH_WIDTH)) + " x " +
                       std::to_string(file.U32(at + AVIH_HEIGHT));
    if (uint32_t micro = file.U32(at + AVIH_FRAME_MICROSECONDS)) {
        char fps[32];
        std::snprintf(fps, sizeof fps, ", %.2f frames per second", 1e6 / micro);
        line += fps;
    }
    line += ", " + Plural(file.U32(at + AVIH_FRAMES), "frame") + ", " + Plural(file.U32(at + AVIH_STREAMS), "stream");
    for (size_t strh = text.find("strh"); strh != std::string::npos; strh = text.find("strh", strh + 4)) {
        uint64_t s = strh + CHUNK_HEADER;
        if (file.Matches(s + STRH_TYPE, "vids", 4)) {
            std::string codec = FieldText(file, s + STRH_HANDLER, 4, 4);
            if (!codec.empty()) line += ", codec " + Quoted(codec);
            break;
        }
    }
    return line;
}

std::string WebP(Reader& file, Report& report) {
    uint64_t data = RIFF_CHUNKS + CHUNK_HEADER;
    std::string size;
    if (file.Matches(RIFF_CHUNKS, "VP8 ", 4) && file.Matches(data + 3, "\x9D\x01\x2A", 3)) {
        size = std::to_string(file.U16(data + VP8_WIDTH) & 0x3FFF) + " x " +
               std::to_string(file.U16(data + VP8_HEIGHT) & 0x3FFF) + ", lossy";
    } else if (file.Matches(RIFF_CHUNKS, "VP8L", 4) && file.U8(data) == 0x2F) {
        uint32_t bits = file.U32(data + VP8L_SIZES);
        size = std::to_string((bits & 0x3FFF) + 1) + " x " + std::to_string((bits >> 14 & 0x3FFF) + 1) + ", lossless";
    } else if (file.Matches(RIFF_CHUNKS, "VP8X", 4)) {
        uint8_t flags = file.U8(data + VP8X_FLAGS);
        size = std::to_string((file.U32(data + VP8X_WIDTH) & 0xFFFFFF) + 1) + " x " +
               std::to_string((file.U32(data + VP8X_HEIGHT) & 0xFFFFFF) + 1) + ", extended";
        if (flags & VP8X_ANIMATION) size += ", animated";
        if (flags & VP8X_ALPHA) size += ", with alpha";
    } else {
        report.Problem("WebP image chunk missing or unknown");
        return "WebP image";
    }
    return "WebP image, " + size;
}

}  // namespace

bool IdentifyRiff(Reader& file, Report& report) {
    if (!file.Matches(0, "RIFF", 4) || !file.Has(0, RIFF_CHUNKS)) return false;
    std::string line;
    if (file.Matches(RIFF_FORM, "WAVE", 4)) line = Wave(file, report);
    else if (file.Matches(RIFF_FORM, "AVI ", 4)) line = Avi(file, report);
    else if (file.Matches(RIFF_FORM, "WEBP", 4)) line = WebP(file, report);
    else if (file.Matches(RIFF_FORM, "ACON", 4)) line = "Windows animated cursor (RIFF)";
    else line = "RIFF data, form " + Quoted(FieldText(file, RIFF_FORM, 4, 4));
    report.Add(LineKind::Format, line);
    if (uint64_t(file.U32(RIFF_SIZE)) + CHUNK_HEADER > file.Size())
        report.Problem("RIFF data extends past the end of the file (truncated?)");
    return true;
}

}  // namespace qvrc
