// Monkey's Audio (.ape): the version, the compression level, the sound's
// channels, depth and rate, and its length from the frames; the APE tag's
// title and artist.
#include <cstddef>
#include <cstdio>
#include <string>

#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// From version 3.98 on, a descriptor whose sizes say where the header, the
// seek table and the frames lie, then the header; little-endian.
struct ApeDescriptor {
    char id[4];  // "MAC "
    Le16 version, padding;
    Le32 descriptorBytes, headerBytes, seekTableBytes, wavHeaderBytes;
    Le32 frameBytes, frameBytesHigh, terminatingBytes;
    uint8_t md5[16];
};
struct ApeHeader {
    Le16 level, flags;
    Le32 blocksPerFrame, finalFrameBlocks, frames;
    Le16 bits, channels;
    Le32 rate;
};
// Before 3.98 the one header holds all, the depth in its flags.
struct ApeOldHeader {
    char id[4];
    Le16 version, level, flags, channels;
    Le32 rate, wavHeaderBytes, terminatingBytes, frames, finalFrameBlocks;
};
static_assert(sizeof(ApeDescriptor) == 52 && offsetof(ApeDescriptor, md5) == 36);
static_assert(sizeof(ApeHeader) == 24 && sizeof(ApeOldHeader) == 32);
constexpr uint16_t DESCRIPTOR_VERSION = 3980;
constexpr uint16_t VERSION_FIRST = 3800, VERSION_LAST = 9999;
constexpr uint16_t OLD_FLAG_8_BIT = 0x01, OLD_FLAG_24_BIT = 0x08;
constexpr uint32_t CHANNEL_LIMIT = 32, OLD_FRAME_BLOCKS = 73728;

struct Sound {
    uint32_t level = 0, bits = 0, channels = 0, rate = 0;
    uint64_t frames = 0, blocksPerFrame = 0, finalFrameBlocks = 0, needed = 0;
};

// The blocks of a frame before 3.98 followed from the version and level.
uint64_t OldFrameBlocks(uint16_t version, uint16_t level) {
    if (version >= 3950) return OLD_FRAME_BLOCKS * 4;
    if (version >= 3900 || (version >= 3800 && level == 4000)) return OLD_FRAME_BLOCKS;
    return 9216;
}

bool ReadSound(Reader& file, uint16_t version, Sound& s) {
    if (version < DESCRIPTOR_VERSION) {
        ApeOldHeader h;
        if (!file.Read(0, h)) return false;
        uint16_t flags = h.flags.Value();
        s = {h.level.Value(),
             flags & OLD_FLAG_8_BIT    ? 8u
             : flags & OLD_FLAG_24_BIT ? 24u
                                       : 16u,
             h.channels.Value(),
             h.rate.Value(),
             h.frames.Value(),
             OldFrameBlocks(version, h.level.Value()),
             h.finalFrameBlocks.Value(),
             sizeof h + uint64_t(h.wavHeaderBytes.Value())};
        return true;
    }
    ApeDescriptor d;
    ApeHeader h;
    if (!file.Read(0, d) || !file.Read(d.descriptorBytes.Value(), h)) return false;
    uint64_t frameBytes = uint64_t(d.frameBytesHigh.Value()) << 32 | d.frameBytes.Value();
    s = {h.level.Value(),
         h.bits.Value(),
         h.channels.Value(),
         h.rate.Value(),
         h.frames.Value(),
         h.blocksPerFrame.Value(),
         h.finalFrameBlocks.Value(),
         uint64_t(d.descriptorBytes.Value()) + d.headerBytes.Value() + d.seekTableBytes.Value() +
             d.wavHeaderBytes.Value() + frameBytes};
    return true;
}

std::string Level(uint32_t level) {
    switch (level) {
        case 1000:
            return "fast";
        case 2000:
            return "normal";
        case 3000:
            return "high";
        case 4000:
            return "extra high";
        case 5000:
            return "insane";
        default:
            return "level " + std::to_string(level);
    }
}

}  // namespace

// Four bytes of magic: the version must be one that was written, and the
// header's sound one that can be.
bool IdentifyMonkeysAudio(Reader& file, Report& report) {
    if (!file.Matches(0, "MAC ")) return false;
    uint16_t version = file.U16(4);
    Sound s;
    if (version < VERSION_FIRST || version > VERSION_LAST || !ReadSound(file, version, s) ||
        s.channels == 0 || s.channels > CHANNEL_LIMIT || s.rate == 0 || s.bits == 0 || s.bits > 32)
        return false;
    char number[16];
    std::snprintf(number, sizeof number, "%u.%02u", version / 1000, version % 1000 / 10);
    std::string line = std::string("Monkey's Audio, version ") + number + ", " + Level(s.level) +
                       " compression, " + std::to_string(s.bits) + "-bit, " + Channels(s.channels) +
                       ", " + std::to_string(s.rate) + " Hz";
    bool framesFit = s.frames <= file.Size();  // a frame takes a byte at least
    if (s.frames && framesFit && s.finalFrameBlocks <= s.blocksPerFrame)
        line += ", " + Seconds((s.frames - 1) * s.blocksPerFrame + s.finalFrameBlocks, s.rate);
    report.Add(LineKind::Format, line);
    report.compressedAs = "Monkey's Audio data";
    if (!framesFit)
        report.Problem("Monkey's Audio frame count " + std::to_string(s.frames) +
                       " does not fit the file");
    else if (s.needed > file.Size())
        report.Problem("Monkey's Audio header states " + Plural(s.needed, "byte") +
                       " of header and frames, the file has " + std::to_string(file.Size()));
    std::string tags = ApeTagTitleLine(report.texts, file);
    if (!tags.empty()) report.Add(LineKind::Detail, tags);
    return true;
}

}  // namespace qvrc
