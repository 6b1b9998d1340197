// FLAC audio: rate, depth, channels and length from the stream
// information, title and artist from the Vorbis comment block.
#include <cstddef>
#include <string>

#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// FLAC: "fLaC", then metadata blocks; STREAMINFO comes first.
constexpr uint64_t FLAC_FIRST_BLOCK = 4;
struct FlacBlockHeader {
    uint8_t type;       // the last block's has its top bit set
    uint8_t length[3];  // big-endian
};
struct FlacStreamInfo {
    Be16 minBlock, maxBlock;
    uint8_t minFrame[3], maxFrame[3];
    Be64 packed;  // rate (20 bits), channels - 1 (3), bits - 1 (5), samples (36)
    uint8_t md5[16];
};
// The structs are filled straight from the file's bytes, so padding would shift every later field;
// packed sits at 2 + 2 + 3 + 3 = 10.
static_assert(sizeof(FlacBlockHeader) == 4 && offsetof(FlacStreamInfo, packed) == 10);
static_assert(sizeof(FlacStreamInfo) == 34);
constexpr uint8_t FLAC_LAST_BLOCK = 0x80, FLAC_TYPE_MASK = 0x7F, FLAC_VORBIS_COMMENT = 4;
constexpr int FLAC_BLOCK_LIMIT = 64;

}  // namespace

bool IdentifyFlac(Reader& file, Report& report) {
    if (!file.Matches(0, "fLaC")) return false;
    report.compressedAs = "FLAC data";
    FlacBlockHeader first;
    FlacStreamInfo info;
    file.ReadZeroFilled(FLAC_FIRST_BLOCK, first);
    // Type 0 is STREAMINFO. The mask drops the last-block bit, so a file with no other metadata
    // block still passes.
    if ((first.type & FLAC_TYPE_MASK) != 0 || !file.Read(FLAC_FIRST_BLOCK + sizeof first, info)) {
        report.Add(LineKind::Format, "FLAC audio");
        report.Problem("FLAC stream information missing or truncated");
        return true;
    }
    uint64_t packed = info.packed.Value();
    // For example, 0x0AC442F000000000 gives 0x0AC44 = 44100 Hz, then 001 for 2 channels and 01111
    // for 16 bits.
    uint32_t rate = static_cast<uint32_t>(packed >> 44), channels = (packed >> 41 & 7) + 1;
    uint32_t bits = (packed >> 36 & 31) + 1;
    uint64_t samples = packed & 0xFFFFFFFFFull;
    std::string line = "FLAC audio, " + std::to_string(rate) + " Hz, " + std::to_string(bits) +
                       "-bit, " + Channels(channels);
    // A sample count of zero means unknown in FLAC, so no duration is given.
    if (samples) line += ", " + Seconds(samples, rate);
    report.Add(LineKind::Format, line);
    // The walk starts at STREAMINFO again and steps over it by its stored length.
    uint64_t at = FLAC_FIRST_BLOCK;
    for (int i = 0; i < FLAC_BLOCK_LIMIT; ++i) {
        FlacBlockHeader block;
        bool whole = file.Read(at, block);
        uint8_t type = block.type;
        // The length leaves out the block's own four-byte header: bytes 00 01 02 give 258, counted
        // from body.
        uint64_t length =
            whole ? uint64_t(block.length[0]) << 16 | block.length[1] << 8 | block.length[2] : 0;
        uint64_t body = at + sizeof block;
        if (!file.Has(body, length)) {
            report.Problem("FLAC metadata block extends past the end of the file");
            break;
        }
        if ((type & FLAC_TYPE_MASK) == FLAC_VORBIS_COMMENT) {
            std::string tags = VorbisTitleLine(report.texts, file, body, body + length);
            if (!tags.empty()) report.Add(LineKind::Detail, tags);
        }
        // Tested only after the tags are read, because the comment block may itself be the last
        // one.
        if (type & FLAC_LAST_BLOCK) break;
        at = body + length;
    }
    return true;
}

}  // namespace qvrc
