// Musepack audio: stream version 8 (packets, the stream header checked by
// its CRC-32) and version 7 (one fixed header), with the APE tag's title.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "formats/shared/crc32.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr uint32_t MPC_RATES[4] = {44100, 48000, 37800, 32000};

// Version 8: "MPCK", then packets, each a two-letter key and a size (7 bits
// a byte, most significant first, the top bit set on all bytes but the
// last) that counts the key and the size too.
constexpr uint64_t SV8_FIRST_PACKET = 4;
constexpr int SIZE_BYTES_LIMIT = 9, PACKET_LIMIT = 64;

// The size at `at`; false when it runs on or past the end.
bool ReadSize(Reader& file, uint64_t& at, uint64_t& value) {
    value = 0;
    for (int i = 0; i < SIZE_BYTES_LIMIT && file.Has(at, 1); ++i) {
        uint8_t b = file.U8(at++);
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

struct Packet {
    char key[3] = {};
    uint64_t at = 0, body = 0, end = 0;
};

bool ReadPacket(Reader& file, uint64_t at, Packet& p) {
    if (!file.Bytes(at, p.key, 2) || p.key[0] < 'A' || p.key[0] > 'Z' || p.key[1] < 'A' ||
        p.key[1] > 'Z')
        return false;
    uint64_t size, next = at + 2;
    if (!ReadSize(file, next, size) || size < next - at) return false;
    p.at = at, p.body = next, p.end = at + size;
    return true;
}

// The stream header: CRC-32 of what follows it in the packet, the version
// (8), the sample count and the silence before the sound (sizes as above),
// then rate (3 bits) and bands (5); channels less one (4), mid-side (1),
// frames per audio packet (3).
struct Sv8Stream {
    uint32_t rate = 0, channels = 0;
    uint64_t samples = 0, silence = 0;
};

bool ReadStreamHeader(Reader& file, const Packet& p, Sv8Stream& s) {
    constexpr uint64_t CRC = 4, SIZE_LIMIT = 256;
    if (p.end > file.Size() || p.end < p.body + CRC + 1 || p.end - p.body > SIZE_LIMIT)
        return false;
    std::vector<uint8_t> checked = file.Block(p.body + CRC, p.end - p.body - CRC);
    if (Crc32(checked) != file.U32(p.body, true) || checked[0] != 8) return false;
    uint64_t at = p.body + CRC + 1;
    if (!ReadSize(file, at, s.samples) || !ReadSize(file, at, s.silence) || !file.Has(at, 2) ||
        at + 2 > p.end)
        return false;
    s.rate = file.U8(at) >> 5 < 4 ? MPC_RATES[file.U8(at) >> 5] : 0;
    s.channels = (file.U8(at + 1) >> 4) + 1;
    return s.rate != 0;
}

// The encoder's packet: the profile (7 bits) and noise substitution (1),
// then the encoder's version, major, minor, build.
struct Sv8EncoderInfo {
    uint8_t profile, major, minor, build;
};
static_assert(sizeof(Sv8EncoderInfo) == 4);

std::string EncoderVersion(Reader& file, const Packet& p) {
    Sv8EncoderInfo e;
    if (p.end < p.body + sizeof e || !file.Read(p.body, e)) return "";
    return std::to_string(e.major) + "." + std::to_string(e.minor) + "." + std::to_string(e.build);
}

bool IdentifySv8(Reader& file, Report& report, std::string& encoder) {
    Packet p;
    if (!ReadPacket(file, SV8_FIRST_PACKET, p) || std::string(p.key) != "SH") return false;
    Sv8Stream s;
    if (!ReadStreamHeader(file, p, s)) return false;
    bool ended = false;
    for (int i = 0; i < PACKET_LIMIT && ReadPacket(file, p.end, p); ++i) {
        std::string key = p.key;
        if (key == "EI") encoder = EncoderVersion(file, p);
        if (key == "SE") ended = true;
        if (key == "AP" || key == "SE") break;  // audio from here on
    }
    std::string line = "Musepack audio (SV8), " + std::to_string(s.rate) + " Hz, " +
                       Channels(s.channels) + ", " + Seconds(s.samples, s.rate);
    report.Add(LineKind::Format, line);
    if (ended) report.Problem("Musepack stream ends before any audio");
    return true;
}

// Version 7: "MP+", the version in the low nibble of the fourth byte, then
// little-endian 32-bit words read from their top bit down: the frame count;
// intensity and mid-side stereo (1 bit each), bands (6), profile (4), link
// (2), rate (2), peak (16); replay gain (two words); then true gapless (1)
// and the samples of the last frame (11). Always stereo, 1152 samples a frame.
struct Sv7Header {
    char magic[3];  // "MP+"
    uint8_t version;
    Le32 frames, stream, gainTitle, gainAlbum, gapless;
};
static_assert(sizeof(Sv7Header) == 24 && offsetof(Sv7Header, gapless) == 20);
constexpr uint32_t SV7_FRAME = 1152;

bool IdentifySv7(Reader& file, Report& report) {
    Sv7Header h;
    if (!file.Read(0, h) || (h.version & 0x0F) != 7) return false;
    uint64_t frames = h.frames.Value();
    uint32_t rate = MPC_RATES[h.stream.Value() >> 16 & 3], gapless = h.gapless.Value();
    if (frames == 0) return false;
    uint64_t samples = frames * SV7_FRAME;
    uint32_t last = gapless >> 20 & 0x7FF;
    if (gapless >> 31 && last <= SV7_FRAME) samples -= SV7_FRAME - last;
    std::string line = "Musepack audio (SV7." + std::to_string(h.version >> 4) + "), " +
                       std::to_string(rate) + " Hz, stereo";
    if (frames <= file.Size())  // a frame takes a byte at least
        line += ", " + Seconds(samples, rate);
    else
        report.Problem("Musepack frame count " + std::to_string(frames) + " does not fit the file");
    report.Add(LineKind::Format, line);
    return true;
}

}  // namespace

bool IdentifyMusepack(Reader& file, Report& report) {
    bool sv8 = file.Matches(0, "MPCK"), sv7 = file.Matches(0, "MP+");
    std::string encoder;
    if (!(sv8 ? IdentifySv8(file, report, encoder) : sv7 && IdentifySv7(file, report)))
        return false;
    report.compressedAs = "Musepack audio data";
    std::string tags = ApeTagTitleLine(report.texts, file);
    if (!tags.empty()) report.Add(LineKind::Detail, tags);
    if (!encoder.empty()) report.Add(LineKind::Creator, "Musepack encoder " + encoder);
    return true;
}

}  // namespace qvrc
