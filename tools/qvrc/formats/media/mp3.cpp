// MPEG audio (MP3, MP2, MP1; MPEG-1, 2 and 2.5): behind an ID3v2 tag, or
// bare frames (a guess that needs two frames in a row), with an ID3v1 tag
// at the end.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// ID3v2: "ID3", version, revision, flags, a 28-bit "synchsafe" size; then
// frames, each an identifier, a size (synchsafe from version 4 on) and flags.
struct Id3Header {
    char id[3];
    uint8_t version, revision, flags;
    uint8_t size[4];
};
struct Id3FrameHeader {
    char id[4];
    Be32 size;  // synchsafe from version 4 on
    uint8_t flags[2];
};
static_assert(sizeof(Id3Header) == 10 && sizeof(Id3FrameHeader) == 10);
constexpr uint8_t ID3_FOOTER_PRESENT = 0x10;
constexpr uint64_t ID3_FOOTER_SIZE = 10;
constexpr int ID3_FRAME_LIMIT = 256;

// ID3v1: 128 bytes at the very end.
struct Id3v1Tag {
    char tag[3];  // "TAG"
    char title[30], artist[30], album[30], year[4], comment[30];
    uint8_t genre;
};
static_assert(sizeof(Id3v1Tag) == 128 && offsetof(Id3v1Tag, artist) == 33);

uint32_t Synchsafe(const uint8_t (&bytes)[4]) {
    uint32_t value = 0;
    for (uint8_t b : bytes) value = value << 7 | (b & 0x7F);
    return value;
}

// A text frame's text: its encoding byte, then Latin-1, UTF-16 or UTF-8.
std::string Id3Text(TextPolicy texts, Reader& file, uint64_t at, uint32_t size) {
    if (size < 2) return "";
    uint8_t encoding = file.U8(at);
    if (encoding == 1 || encoding == 2) {
        bool big = encoding == 2;
        uint64_t text = at + 1;
        Le16 mark;
        uint16_t order = file.Read(text, mark) ? mark.Value() : 0;
        if (encoding == 1 && order == 0xFFFE)
            text += sizeof mark, big = true;
        else if (encoding == 1 && order == 0xFEFF)
            text += sizeof mark;
        return Utf16Text(texts, file, text, size - (text - at), big, TAG_TEXT_LIMIT);
    }
    constexpr uint8_t ID3_UTF8 = 3;  // 0 is Latin-1
    return FieldText(texts, file, at + 1, size - 1 < 200 ? size - 1 : 200,
                     encoding == ID3_UTF8 ? TextCoding::Utf8 : TextCoding::Latin1, TAG_TEXT_LIMIT);
}

// An MPEG audio frame header: 11 sync bits, then version, layer, bit rate
// and sample rate indexes, padding, and the channel mode.
constexpr uint32_t MPEG_SYNC = 0x7FF;
constexpr int MPEG_SYNC_SHIFT = 21, MPEG_VERSION_SHIFT = 19, MPEG_LAYER_SHIFT = 17,
              MPEG_BITRATE_SHIFT = 12, MPEG_RATE_SHIFT = 10, MPEG_PADDING_SHIFT = 9,
              MPEG_MODE_SHIFT = 6;
constexpr uint32_t MPEG_VERSION_1 = 3, MPEG_VERSION_2 = 2, MPEG_VERSION_2_5 = 0,
                   MPEG_VERSION_RESERVED = 1;
constexpr uint32_t MPEG_LAYER_3 = 1, MPEG_LAYER_2 = 2, MPEG_LAYER_1 = 3, MPEG_LAYER_RESERVED = 0;
constexpr uint32_t MPEG_BITRATE_BAD = 15, MPEG_RATE_RESERVED = 3, MPEG_MODE_MONO = 3;

// kbit/s by bit rate index: MPEG-1 layers I, II, III; MPEG-2 and 2.5 layer
// I; MPEG-2 and 2.5 layers II and III. Index 0 is "free format".
constexpr uint16_t BITRATES[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr uint32_t MPEG1_RATES[3] = {44100, 48000, 32000};  // halved for MPEG-2, quartered for 2.5

struct MpegFrameHeader {
    uint32_t version = 0, layer = 0, kbits = 0, hz = 0, padding = 0;
    bool mono = false;
};

bool DecodeFrame(uint32_t h, MpegFrameHeader& f) {
    uint32_t bitrate = h >> MPEG_BITRATE_SHIFT & 15, rate = h >> MPEG_RATE_SHIFT & 3;
    f.version = h >> MPEG_VERSION_SHIFT & 3, f.layer = h >> MPEG_LAYER_SHIFT & 3;
    if ((h >> MPEG_SYNC_SHIFT) != MPEG_SYNC || f.version == MPEG_VERSION_RESERVED ||
        f.layer == MPEG_LAYER_RESERVED || bitrate == MPEG_BITRATE_BAD || rate == MPEG_RATE_RESERVED)
        return false;
    bool one = f.version == MPEG_VERSION_1;
    int table = one ? 3 - static_cast<int>(f.layer) : f.layer == MPEG_LAYER_1 ? 3 : 4;
    f.kbits = BITRATES[table][bitrate];
    f.hz = MPEG1_RATES[rate] >> (one ? 0 : f.version == MPEG_VERSION_2 ? 1 : 2);
    f.padding = h >> MPEG_PADDING_SHIFT & 1;
    f.mono = (h >> MPEG_MODE_SHIFT & 3) == MPEG_MODE_MONO;
    return true;
}

// The frame's length in bytes; 0 in free format, where no header says it.
uint64_t FrameLength(const MpegFrameHeader& f) {
    if (f.kbits == 0) return 0;
    if (f.layer == MPEG_LAYER_1) return (12000ull * f.kbits / f.hz + f.padding) * 4;
    bool half = f.layer == MPEG_LAYER_3 && f.version != MPEG_VERSION_1;  // fewer samples a frame
    return (half ? 72000ull : 144000ull) * f.kbits / f.hz + f.padding;
}

// "MP3 audio" for layer III, "MPEG audio (MP2)" and "(MP1)" for the others.
std::string AudioName(const MpegFrameHeader& f) {
    return f.layer == MPEG_LAYER_3   ? "MP3 audio"
           : f.layer == MPEG_LAYER_2 ? "MPEG audio (MP2)"
                                     : "MPEG audio (MP1)";
}

std::string FrameText(const MpegFrameHeader& f) {
    const char* version = f.version == MPEG_VERSION_1   ? "MPEG-1"
                          : f.version == MPEG_VERSION_2 ? "MPEG-2"
                                                        : "MPEG-2.5";
    const char* layer = f.layer == MPEG_LAYER_3 ? "III" : f.layer == MPEG_LAYER_2 ? "II" : "I";
    std::string text = std::string(version) + " layer " + layer;
    if (f.kbits) text += ", " + std::to_string(f.kbits) + " kbit/s";
    return text + ", " + std::to_string(f.hz) + " Hz, " + (f.mono ? "mono" : "stereo");
}

}  // namespace

// Eleven sync bits are weak: a second frame must start where the first ends,
// of the same version, layer and sample rate.
bool IdentifyMpegAudio(Reader& file, Report& report) {
    MpegFrameHeader first, second;
    if (!DecodeFrame(file.U32(0, true), first) || FrameLength(first) == 0 ||
        !DecodeFrame(file.U32(FrameLength(first), true), second) ||
        second.version != first.version || second.layer != first.layer || second.hz != first.hz)
        return false;
    Id3v1Tag v1Tag;
    bool v1 = file.Size() >= sizeof v1Tag && file.Read(file.Size() - sizeof v1Tag, v1Tag) &&
              std::string(v1Tag.tag, 3) == "TAG";
    report.Add(LineKind::Format,
               AudioName(first) + (v1 ? " with an ID3v1 tag, " : ", ") + FrameText(first));
    report.compressedAs = "MPEG audio data";
    if (v1) {
        std::string tags =
            TitleLine(FieldText(report.texts, v1Tag.title), FieldText(report.texts, v1Tag.artist));
        if (!tags.empty()) report.Add(LineKind::Detail, tags);
    }
    return true;
}

bool IdentifyId3(Reader& file, Report& report) {
    Id3Header header;
    file.ReadZeroFilled(0, header);
    uint8_t version = header.version;
    if (!file.Matches(0, "ID3") || version < 2 || version > 4) return false;
    uint64_t end = sizeof header + Synchsafe(header.size) +
                   (header.flags & ID3_FOOTER_PRESENT ? ID3_FOOTER_SIZE : 0);
    std::string title, artist;
    uint64_t at = sizeof header;
    for (int i = 0;
         version >= 3 && i < ID3_FRAME_LIMIT && at + sizeof(Id3FrameHeader) <= end && file.U8(at);
         ++i) {
        Id3FrameHeader frame;
        file.ReadZeroFilled(at, frame);
        uint32_t size = version == 4 ? Synchsafe(frame.size.bytes) : frame.size.Value();
        std::string id(frame.id, 4);
        if (id == "TIT2") title = Id3Text(report.texts, file, at + sizeof frame, size);
        if (id == "TPE1") artist = Id3Text(report.texts, file, at + sizeof frame, size);
        at += sizeof frame + uint64_t(size);
    }
    MpegFrameHeader frame;
    bool framed = DecodeFrame(file.U32(end, true), frame);
    std::string tag = "ID3v2." + std::to_string(version) + " tag";
    if (framed) report.compressedAs = "MPEG audio data";
    report.Add(LineKind::Format,
               !framed ? "audio with an " + tag + " (no MPEG audio frame after it)"
                       : AudioName(frame) + " with an " + tag + ", " + FrameText(frame));
    std::string tags = TitleLine(title, artist);
    if (!tags.empty()) report.Add(LineKind::Detail, tags);
    if (end > file.Size()) report.Problem("ID3 tag extends past the end of the file");
    return true;
}

}  // namespace qvrc
