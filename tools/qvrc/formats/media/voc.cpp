// Creative voice files (VOC): the header's version and its check, then the
// blocks, whose first sound block gives the coding and the rate and whose
// sound data add up to the length.
#include <cstddef>
#include <string>

#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Creative's voice file format: the signature, the offset of the first
// block, the version (minor byte, then major) and its check.
struct VocHeader {
    char signature[20];  // "Creative Voice File" 1A
    Le16 firstBlock, version, check;
};
static_assert(sizeof(VocHeader) == 26 && offsetof(VocHeader, check) == 24);
constexpr uint16_t VOC_CHECK_BASE = 0x1234;  // check = ~version + 0x1234

// Every block but the terminator: a type and a 24-bit little-endian size.
struct VocBlock {
    uint8_t type, size[3];
};
struct VocSound {  // type 1: a time constant and the coding, then the samples
    uint8_t timeConstant, codec;
};
struct VocExtended {  // type 8, before a type 1 block: a finer constant, stereo
    Le16 timeConstant;
    uint8_t codec, stereo;
};
struct VocNewSound {  // type 9, from version 1.20
    Le32 rate;
    uint8_t bits, channels;
    Le16 codec;
    uint8_t reserved[4];
};
static_assert(sizeof(VocBlock) == 4 && sizeof(VocSound) == 2 && sizeof(VocExtended) == 4);
static_assert(sizeof(VocNewSound) == 12 && offsetof(VocNewSound, codec) == 6);
enum VocType : uint8_t { END = 0, SOUND = 1, CONTINUED = 2, EXTENDED = 8, NEW_SOUND = 9 };
constexpr uint16_t CODEC_PCM8 = 0, CODEC_PCM16 = 4, CODEC_ALAW = 6, CODEC_MULAW = 7;
constexpr int BLOCK_LIMIT = 1 << 16;

// What the first sound block says, and the samples' bytes of all of them.
struct Sound {
    bool found = false;
    uint32_t rate = 0, channels = 1, codec = 0;
    uint64_t bytes = 0;
};

std::string Codec(uint32_t codec) {
    switch (codec) {
        case CODEC_PCM8:
            return "8-bit PCM";
        case 1:
            return "4-bit Creative ADPCM";
        case 2:
            return "2.6-bit Creative ADPCM";
        case 3:
            return "2-bit Creative ADPCM";
        case CODEC_PCM16:
            return "16-bit PCM";
        case CODEC_ALAW:
            return "A-law";
        case CODEC_MULAW:
            return "mu-law";
        case 0x200:
            return "4-bit Creative ADPCM (CT)";
        default:
            return "coding " + Hex(codec);
    }
}

// Bytes of one sample of one channel, for the codings whose length follows
// from their size; 0 for the others.
uint32_t SampleBytes(uint32_t codec) {
    return codec == CODEC_PCM16                                                 ? 2
           : codec == CODEC_PCM8 || codec == CODEC_ALAW || codec == CODEC_MULAW ? 1
                                                                                : 0;
}

// The coding and rate of the first sound block; an extended block before it
// overrides its time constant and says whether it is stereo.
void TakeSound(Reader& file, uint8_t type, uint64_t body, Sound& sound,
               const VocExtended* extended) {
    if (sound.found) return;
    if (type == NEW_SOUND) {
        VocNewSound s;
        if (!file.Read(body, s)) return;
        sound = {true, s.rate.Value(), s.channels, s.codec.Value(), 0};
        return;
    }
    VocSound s;
    if (!file.Read(body, s)) return;
    if (extended) {
        uint32_t channels = extended->stereo ? 2 : 1, constant = extended->timeConstant.Value();
        sound = {true, 256000000u / (65536 - constant) / channels, channels, extended->codec, 0};
    } else {
        sound = {true, 1000000u / (256 - s.timeConstant), 1, s.codec, 0};
    }
}

// The blocks from the header's offset to the terminator or the end; a block
// cut short by the end of the file counts the samples it still holds.
Sound WalkBlocks(Reader& file, uint64_t at, Report& report) {
    Sound sound;
    VocExtended extended;
    bool haveExtended = false;
    for (int i = 0; i < BLOCK_LIMIT; ++i) {
        VocBlock block;
        if (file.U8(at) == END || !file.Read(at, block)) break;
        uint64_t size = block.size[0] | block.size[1] << 8 | uint64_t(block.size[2]) << 16;
        uint64_t body = at + sizeof block;
        bool whole = file.Has(body, size);
        if (!whole) size = file.Size() - body;
        if (block.type == EXTENDED) haveExtended = file.Read(body, extended);
        if (block.type == SOUND || block.type == NEW_SOUND)
            TakeSound(file, block.type, body, sound, haveExtended ? &extended : nullptr);
        uint64_t header = block.type == SOUND       ? sizeof(VocSound)
                          : block.type == NEW_SOUND ? sizeof(VocNewSound)
                                                    : 0;
        bool samples = block.type == SOUND || block.type == NEW_SOUND || block.type == CONTINUED;
        if (samples && size >= header) sound.bytes += size - header;
        if (!whole) {
            report.Problem("VOC block " + std::to_string(i + 1) + " (type " +
                           std::to_string(block.type) + ") extends past the end of the file");
            break;
        }
        at = body + size;
    }
    return sound;
}

}  // namespace

// Twenty bytes of signature name it; the check of the version is a second
// sign whose failure is told.
bool IdentifyVoc(Reader& file, Report& report) {
    VocHeader h;
    if (!file.Matches(0, "Creative Voice File\x1A")) return false;
    file.ReadZeroFilled(0, h);
    uint16_t version = h.version.Value();
    std::string line = "Creative Labs voice data (VOC), version " + std::to_string(version >> 8) +
                       "." + (version % 256 < 10 ? "0" : "") + std::to_string(version % 256);
    uint16_t check = uint16_t(~version + VOC_CHECK_BASE);
    if (h.check.Value() != check)
        report.Problem("VOC header check " + Hex(h.check.Value()) +
                       " does not match its version (" + Hex(check) + ")");
    Sound sound = WalkBlocks(file, h.firstBlock.Value(), report);
    if (sound.found && (sound.channels == 0 || sound.rate == 0)) {
        report.Problem("VOC sound block states " + Plural(sound.channels, "channel") + " at " +
                       std::to_string(sound.rate) + " Hz");
    } else if (sound.found) {
        line += ", " + Codec(sound.codec) + ", " + Channels(sound.channels) + ", " +
                std::to_string(sound.rate) + " Hz";
        uint64_t frame = uint64_t(SampleBytes(sound.codec)) * sound.channels;
        if (frame) line += ", " + Seconds(sound.bytes / frame, sound.rate);
    }
    report.Add(LineKind::Format, line);
    return true;
}

}  // namespace qvrc
