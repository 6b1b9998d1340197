// AAC audio in ADTS frames: a guess from twelve sync bits, made good by the
// frames chaining, each where the one before ends, to the end of the file.
#include <cstddef>
#include <string>

#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The fixed and variable header, 56 bits, most significant first: sync
// (12), ID (1: 0 MPEG-4, 1 MPEG-2), layer (2, always 0), protection absent
// (1), profile (2), sampling index (4), private (1), channels (3), four
// flag bits, frame length (13, the header's own bytes counted), buffer
// fullness (11), raw data blocks less one (2). Two bytes of CRC follow
// when protection is not absent.
struct AdtsHeader {
    uint8_t bytes[7];
};
static_assert(sizeof(AdtsHeader) == 7);
constexpr uint64_t ADTS_CRC = 2;
constexpr uint32_t ADTS_RATES[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};
constexpr uint32_t SAMPLES_PER_BLOCK = 1024;
constexpr uint64_t FRAME_LIMIT = 1 << 20;

struct Frame {
    bool mpeg2 = false;
    uint32_t profile = 0, rateIndex = 0, channels = 0, blocks = 0;
    uint64_t length = 0;
};

// The frame header at `at`; false when it is none.
bool ReadFrame(Reader& file, uint64_t at, Frame& f) {
    AdtsHeader h;
    if (!file.Read(at, h)) return false;
    const uint8_t* b = h.bytes;
    if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) return false;  // sync, layer 0
    f.mpeg2 = b[1] >> 3 & 1;
    f.profile = b[2] >> 6;
    f.rateIndex = b[2] >> 2 & 0xF;
    f.channels = (b[2] & 1) << 2 | b[3] >> 6;
    f.length = uint64_t(b[3] & 3) << 11 | b[4] << 3 | b[5] >> 5;
    f.blocks = (b[6] & 3) + 1;
    bool crc = !(b[1] & 1);
    return f.rateIndex < 13 && f.length >= sizeof h + (crc ? ADTS_CRC : 0);
}

bool SameStream(const Frame& a, const Frame& b) {
    return a.mpeg2 == b.mpeg2 && a.profile == b.profile && a.rateIndex == b.rateIndex &&
           a.channels == b.channels;
}

std::string Profile(const Frame& f) {
    static const char* names[] = {"Main", "LC", "SSR", "LTP"};  // MPEG-4 object types 1 to 4
    if (f.mpeg2 && f.profile == 3) return "MPEG-2, profile 3";
    return std::string(f.mpeg2 ? "MPEG-2 " : "MPEG-4 ") + names[f.profile];
}

std::string ChannelText(uint32_t config) {
    if (config == 0) return "channels set in the stream";
    return config == 7 ? "8 channels" : Channels(config);
}

}  // namespace

// The first frame and the next must agree (one frame alone is no sign); then
// every frame is walked to the end, and frames that stop short of it leave
// the rest unexplained.
bool IdentifyAdts(Reader& file, Report& report) {
    Frame first, next;
    if (!ReadFrame(file, 0, first) || first.length >= file.Size() ||
        !ReadFrame(file, first.length, next) || !SameStream(first, next))
        return false;
    uint64_t at = 0, frames = 0, blocks = 0;
    Frame f;
    while (frames < FRAME_LIMIT && ReadFrame(file, at, f) && SameStream(first, f) &&
           file.Has(at, f.length)) {
        at += f.length, ++frames, blocks += f.blocks;
    }
    uint32_t rate = ADTS_RATES[first.rateIndex];
    std::string line = "AAC audio (ADTS), " + Profile(first) + ", " + std::to_string(rate) +
                       " Hz, " + ChannelText(first.channels) + ", " + Plural(frames, "frame");
    if (at == file.Size()) line += ", " + Seconds(blocks * SAMPLES_PER_BLOCK, rate);
    report.Add(LineKind::Format, line);
    report.compressedAs = "AAC audio data";
    if (frames < FRAME_LIMIT && at < file.Size())
        report.Problem("ADTS frames end at offset " + std::to_string(at) + ", " +
                       Plural(file.Size() - at, "byte") + " before the end of the file");
    return true;
}

}  // namespace qvrc
