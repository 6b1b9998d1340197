// Sun and NeXT audio (.au, .snd): the header's coding, rate and channels,
// the length from the data's size, and the annotation before the data.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The header, big-endian after ".snd"; files written little-endian hold
// the magic reversed, "dns.", and DEC's ".sd" 00, as sox writes it with -L
// too; the annotation fills the bytes up to the data.
struct SunAudioHeader {
    char magic[4];
    Either32 dataOffset, dataSize, encoding, rate, channels;
};
static_assert(sizeof(SunAudioHeader) == 24 && offsetof(SunAudioHeader, channels) == 20);
constexpr uint32_t SIZE_UNKNOWN = 0xFFFFFFFF;
constexpr uint32_t CHANNEL_LIMIT = 256;
constexpr size_t ANNOTATION_LIMIT = 200;

struct Magic {
    char bytes[5];
    bool big;
    const char* name;
};
constexpr Magic MAGICS[] = {{".snd", true, "Sun/NeXT audio"},
                            {"dns.", false, "Sun/NeXT audio, little-endian"},
                            {".sd\0", true, "DEC audio"},
                            {"\0ds.", false, "DEC audio, little-endian"}};

struct Encoding {
    uint32_t code;
    const char* name;
    uint32_t bytes;  // a sample's, when the length follows from the size
};
constexpr Encoding ENCODINGS[] = {
    {1, "8-bit mu-law", 1},
    {2, "8-bit linear PCM", 1},
    {3, "16-bit linear PCM", 2},
    {4, "24-bit linear PCM", 3},
    {5, "32-bit linear PCM", 4},
    {6, "32-bit float", 4},
    {7, "64-bit float", 8},
    {8, "fragmented samples", 0},
    {10, "8-bit fixed point", 1},
    {11, "16-bit fixed point", 2},
    {12, "24-bit fixed point", 3},
    {13, "32-bit fixed point", 4},
    {18, "16-bit linear PCM with emphasis", 2},
    {19, "16-bit linear PCM, compressed", 0},
    {20, "16-bit linear PCM with emphasis, compressed", 0},
    {23, "4-bit G.721 ADPCM", 0},
    {24, "G.722 ADPCM", 0},
    {25, "3-bit G.723 ADPCM", 0},
    {26, "5-bit G.723 ADPCM", 0},
    {27, "8-bit A-law", 1},
};

const Encoding* FindEncoding(uint32_t code) {
    for (const Encoding& e : ENCODINGS)
        if (e.code == code) return &e;
    return nullptr;
}

// ffmpeg writes its tags into the annotation as lines of "key=value".
std::string Tag(const std::string& annotation, const std::string& key) {
    for (size_t at = 0; at < annotation.size();) {
        size_t end = annotation.find('\n', at);
        if (end == std::string::npos) end = annotation.size();
        std::string line = annotation.substr(at, end - at);
        if (Lower(line.substr(0, key.size() + 1)) == key + "=") return line.substr(key.size() + 1);
        at = end + 1;
    }
    return "";
}

// The annotation's title and artist when it holds them, else its text.
std::string AnnotationLine(TextPolicy texts, Reader& file, uint64_t room) {
    std::string raw = TextBeforeNul(file, sizeof(SunAudioHeader),
                                    room < ANNOTATION_LIMIT ? room : ANNOTATION_LIMIT);
    std::string title = Tag(raw, "title"), artist = Tag(raw, "artist");
    if (!title.empty() || !artist.empty())
        return TitleLine(Printable(texts, title, TAG_TEXT_LIMIT),
                         Printable(texts, artist, TAG_TEXT_LIMIT));
    std::string text = Printable(texts, Trimmed(raw), TAG_TEXT_LIMIT);
    return text.empty() ? "" : "annotation " + Quoted(text);
}

}  // namespace

// Four bytes of magic: the data must start after the header and inside
// the file, with a coding that exists, a rate and a channel count.
bool IdentifySunAudio(Reader& file, Report& report) {
    const Magic* magic = nullptr;
    for (const Magic& m : MAGICS)
        if (file.Matches(0, m.bytes, 4)) magic = &m;
    SunAudioHeader h;
    if (!magic || !file.Read(0, h)) return false;
    bool big = magic->big;
    uint64_t offset = h.dataOffset.Value(big), size = h.dataSize.Value(big);
    uint32_t rate = h.rate.Value(big), channels = h.channels.Value(big);
    const Encoding* encoding = FindEncoding(h.encoding.Value(big));
    if (offset < sizeof h || offset > file.Size() || !encoding || rate == 0 || channels == 0 ||
        channels > CHANNEL_LIMIT)
        return false;
    uint64_t held = file.Size() - offset;
    if (size == SIZE_UNKNOWN) {
        size = held;
    } else if (size > held) {
        report.Problem("Sun audio data size " + std::to_string(size) +
                       " runs past the end of the " + "file (" + std::to_string(held) +
                       " bytes there)");
        size = held;
    }
    std::string line = std::string(magic->name) + ", " + encoding->name + ", " +
                       Channels(channels) + ", " + std::to_string(rate) + " Hz";
    if (encoding->bytes) line += ", " + Seconds(size / encoding->bytes / channels, rate);
    report.Add(LineKind::Format, line);
    std::string annotation = AnnotationLine(report.texts, file, offset - sizeof h);
    if (!annotation.empty()) report.Add(LineKind::Detail, annotation);
    return true;
}

}  // namespace qvrc
