// MPEG-1 system streams and MPEG-2 program streams (.mpg, .vob): the pack
// header's kind, checked by its marker bits, then the packets of the first
// part of the file: which streams they carry, and the video's size and
// frame rate from its sequence header.
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/byte_search.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Every pack and packet starts with the prefix 00 00 01 and its id; a
// packet's length (after its six bytes) follows.
struct StartCode {
    uint8_t prefix[3], id;
};
struct PacketHead {
    StartCode code;
    Be16 length;
};
// MPEG-1's pack header: '0010', the clock and the mux rate, with a marker
// bit set after each part; MPEG-2's: '01', the clock and its extension,
// the rate, reserved bits and the stuffing's length in the last 3 bits.
struct Mpeg1Pack {
    StartCode code;
    uint8_t bytes[8];
};
struct Mpeg2Pack {
    StartCode code;
    uint8_t bytes[10];
};
static_assert(sizeof(PacketHead) == 6 && sizeof(Mpeg1Pack) == 12 && sizeof(Mpeg2Pack) == 14);
constexpr uint8_t PACK = 0xBA, SYSTEM_HEADER = 0xBB, PROGRAM_END = 0xB9, PRIVATE_1 = 0xBD;
constexpr uint8_t PADDING = 0xBE, PRIVATE_2 = 0xBF, AUDIO_FIRST = 0xC0, AUDIO_LAST = 0xDF;
constexpr uint8_t VIDEO_FIRST = 0xE0, VIDEO_LAST = 0xEF;
constexpr uint64_t SCAN_LIMIT = 1 << 20;
constexpr int PACKET_LIMIT = 4096;

bool IsStartCode(const StartCode& c) {
    return c.prefix[0] == 0 && c.prefix[1] == 0 && c.prefix[2] == 1;
}

// The pack's length, 0 when the header at `at` is none: its marker bits
// must be set.
uint64_t PackLength(Reader& file, uint64_t at, int& version) {
    Mpeg1Pack one;
    Mpeg2Pack two;
    if (!file.Read(at, one) || !IsStartCode(one.code) || one.code.id != PACK) return 0;
    const uint8_t* b = one.bytes;
    if ((b[0] & 0xF1) == 0x21 && (b[2] & 1) && (b[4] & 1) && (b[5] & 0x80) && (b[7] & 1)) {
        version = 1;
        return sizeof one;
    }
    if (!file.Read(at, two)) return 0;
    b = two.bytes;
    if ((b[0] & 0xC4) == 0x44 && (b[2] & 4) && (b[4] & 4) && (b[5] & 1) && (b[8] & 3) == 3) {
        version = 2;
        return sizeof two + (b[9] & 7);
    }
    return 0;
}

// A video sequence header: width and height (12 bits each), aspect ratio
// and frame rate code (4 bits each); MPEG-2's extension follows it.
struct SequenceHeader {
    StartCode code;  // 00 00 01 B3
    uint8_t size[3], aspectAndRate;
};
static_assert(sizeof(SequenceHeader) == 8);
constexpr char SEQUENCE_START[] = "\x00\x00\x01\xB3", EXTENSION_START[] = "\x00\x00\x01\xB5";
constexpr uint8_t SEQUENCE_EXTENSION = 1;  // the extension's id, its top 4 bits
constexpr uint64_t EXTENSION_SEARCH = 256;

std::string FrameRate(uint8_t code) {
    static const char* rates[] = {"23.976", "24", "25", "29.97", "30", "50", "59.94", "60"};
    return code >= 1 && code <= 8 ? std::string(" at ") + rates[code - 1] + " fps" : "";
}

// The video stream's coding and picture, from the sequence header in its
// first packet.
std::string Video(Reader& file, uint64_t at, uint64_t end) {
    std::vector<uint8_t> block = file.Block(at, end - at);
    std::string_view text = View(block);
    size_t found = Find(text, std::string_view(SEQUENCE_START, 4));
    SequenceHeader h;
    if (found == std::string_view::npos || !file.Read(at + found, h)) return "video";
    uint32_t width = h.size[0] << 4 | h.size[1] >> 4, height = (h.size[1] & 0xF) << 8 | h.size[2];
    std::vector<uint8_t> after = file.Block(at + found + sizeof h, EXTENSION_SEARCH);
    size_t extension = Find(View(after), std::string_view(EXTENSION_START, 4));
    bool two = extension != std::string_view::npos && extension + 4 < after.size() &&
               after[extension + 4] >> 4 == SEQUENCE_EXTENSION;
    return std::string(two ? "MPEG-2" : "MPEG-1") + " video " + std::to_string(width) + " x " +
           std::to_string(height) + FrameRate(h.aspectAndRate & 0xF);
}

// A DVD's private stream names its coding by the first byte of its data.
std::string PrivateStream(Reader& file, uint64_t payload) {
    uint8_t sub = file.U8(payload);
    if (sub >= 0x80 && sub <= 0x87) return "AC-3 audio";
    if (sub >= 0x88 && sub <= 0x8F) return "DTS audio";
    if (sub >= 0xA0 && sub <= 0xA7) return "LPCM audio";
    if (sub >= 0x20 && sub <= 0x3F) return "subpictures";
    return "private stream";
}

// Where an MPEG-2 packet's data starts: its header's length is its ninth
// byte. MPEG-1 packets show their data at once after stuffing and times;
// the video's sequence header is searched for, so that is left alone.
struct Mpeg2PacketHead {
    PacketHead head;
    uint8_t flags[2], headerLength;
};
static_assert(sizeof(Mpeg2PacketHead) == 9);

uint64_t Payload(Reader& file, uint64_t at, int version) {
    Mpeg2PacketHead h;
    if (version != 2) return at + sizeof(PacketHead);
    file.ReadZeroFilled(at, h);
    return at + sizeof h + h.headerLength;
}

struct Streams {
    StreamList names;
    std::set<uint8_t> seen;
};

void NoteStream(Reader& file, uint64_t at, uint64_t end, uint8_t id, int version, Streams& s,
                TextPolicy texts) {
    uint8_t key = id;
    if (id == PRIVATE_1) key = file.U8(Payload(file, at, version));  // one a sub-stream
    if (id == PADDING || id == PRIVATE_2 || !s.seen.insert(key).second) return;
    if (id >= VIDEO_FIRST && id <= VIDEO_LAST)
        s.names.Add(texts, Video(file, at + sizeof(PacketHead), end));
    else if (id >= AUDIO_FIRST && id <= AUDIO_LAST)
        s.names.Add(texts, "MPEG audio");
    else if (id == PRIVATE_1)
        s.names.Add(texts, PrivateStream(file, Payload(file, at, version)));
}

// The packs and packets from the start, each where the one before ends.
Streams Walk(Reader& file, int version, TextPolicy texts) {
    Streams s;
    uint64_t at = 0, limit = file.Size() < SCAN_LIMIT ? file.Size() : SCAN_LIMIT;
    for (int i = 0; i < PACKET_LIMIT && at < limit; ++i) {
        int packVersion = 0;
        if (uint64_t pack = PackLength(file, at, packVersion)) {
            at += pack;
            continue;
        }
        PacketHead p;
        if (!file.Read(at, p) || !IsStartCode(p.code) || p.code.id < SYSTEM_HEADER) break;
        uint64_t end = at + sizeof p + p.length.Value();
        if (end > file.Size()) break;
        if (p.code.id != SYSTEM_HEADER) NoteStream(file, at, end, p.code.id, version, s, texts);
        at = end;
    }
    return s;
}

}  // namespace

// Four bytes of start code: the pack's marker bits, and a start code right
// after the pack, are the second sign.
bool IdentifyMpegProgramStream(Reader& file, Report& report) {
    int version = 0;
    uint64_t pack = PackLength(file, 0, version);
    StartCode next;
    if (!pack || !file.Read(pack, next) || !IsStartCode(next) ||
        (next.id < SYSTEM_HEADER && next.id != PROGRAM_END))
        return false;
    Streams s = Walk(file, version, report.texts);
    std::string line = version == 1 ? "MPEG-1 system stream" : "MPEG-2 program stream";
    report.Add(LineKind::Format, line + s.names.Text(report.texts));
    report.compressedAs = "MPEG data";
    return true;
}

}  // namespace qvrc
