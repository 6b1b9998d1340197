// ASF files (Windows Media audio and video, .wma, .wmv, .asf): the header
// object's file properties (the length), its streams (each one's coding,
// and a picture's size or a sound's channels and rate), the title and
// author, and the encoder the extended description names.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Every object: its GUID (stored with its first three fields
// little-endian) and its size, the 24 bytes of this head counted.
struct AsfObject {
    uint8_t guid[16];
    Le64 size;
};
struct AsfHeader {
    AsfObject object;
    Le32 objects;
    uint8_t reserved1, reserved2;  // 1, 2
};
struct AsfFileProperties {
    uint8_t fileId[16];
    Le64 fileSize, created, packets;
    Le64 playDuration, sendDuration;  // 100-nanosecond units, the preroll counted
    Le64 prerollMs;
    Le32 flags, minPacket, maxPacket, maxBitRate;
};
struct AsfStreamProperties {
    uint8_t type[16], correction[16];
    Le64 timeOffset;
    Le32 typeDataLength, correctionDataLength;
    Le16 flags;  // the stream's number in the low 7 bits
    Le32 reserved;
};
struct AsfWaveFormat {  // an audio stream's type data: WAVEFORMATEX
    Le16 tag, channels;
    Le32 rate, byteRate;
    Le16 blockAlign, bits;
};
struct AsfVideoFormat {  // a video stream's: the size, then a BITMAPINFOHEADER
    Le32 width, height;
    uint8_t reserved;
    Le16 formatSize;
    Le32 headerSize, bitmapWidth, bitmapHeight;
    Le16 planes, bits;
    char compression[4];
};
struct AsfContentDescription {  // then the five UTF-16LE texts, in this order
    Le16 title, author, copyright, description, rating;
};
static_assert(sizeof(AsfObject) == 24 && sizeof(AsfHeader) == 30);
static_assert(sizeof(AsfFileProperties) == 80 && offsetof(AsfFileProperties, playDuration) == 40);
static_assert(sizeof(AsfStreamProperties) == 54 && offsetof(AsfStreamProperties, flags) == 48);
static_assert(sizeof(AsfWaveFormat) == 16 && sizeof(AsfVideoFormat) == 31);
static_assert(offsetof(AsfVideoFormat, compression) == 27 && sizeof(AsfContentDescription) == 10);

constexpr char HEADER[] = "75B22630-668E-11CF-A6D9-00AA0062CE6C";
constexpr char FILE_PROPERTIES[] = "8CABDCA1-A947-11CF-8EE4-00C00C205365";
constexpr char STREAM_PROPERTIES[] = "B7DC0791-A9B7-11CF-8EE6-00C00C205365";
constexpr char CONTENT_DESCRIPTION[] = "75B22633-668E-11CF-A6D9-00AA0062CE6C";
constexpr char EXTENDED_DESCRIPTION[] = "D2D0A440-E307-11D2-97F0-00A0C95EA850";
constexpr char AUDIO_MEDIA[] = "F8699E40-5B4D-11CF-A8FD-00805F5C442B";
constexpr char VIDEO_MEDIA[] = "BC19EFC0-5B4D-11CF-A8FD-00805F5C442B";
constexpr uint32_t OBJECT_LIMIT = 1000, DESCRIPTOR_LIMIT = 1000;

struct Found {
    bool properties = false;
    AsfFileProperties file{};
    bool video = false, audio = false;
    StreamList streams;
    std::string title, author, encoder;
};

std::string Stream(Reader& file, uint64_t body, uint64_t size, Found& found, TextPolicy texts) {
    AsfStreamProperties s;
    if (size < sizeof s || !file.Read(body, s)) return "stream";
    uint64_t data = body + sizeof s;
    std::string type = GuidText(s.type);
    if (type == VIDEO_MEDIA) {
        found.video = true;
        AsfVideoFormat v;
        if (s.typeDataLength.Value() < sizeof v || !file.Read(data, v)) return "video";
        std::string codec = FieldText(texts, v.compression, 4);
        return (codec.empty() ? "video" : codec) + " " + std::to_string(v.width.Value()) + " x " +
               std::to_string(v.height.Value());
    }
    if (type == AUDIO_MEDIA) {
        found.audio = true;
        AsfWaveFormat a;
        if (s.typeDataLength.Value() < sizeof a || !file.Read(data, a)) return "audio";
        return WaveFormatName(a.tag.Value()) + " " + Channels(a.channels.Value()) + " " +
               std::to_string(a.rate.Value()) + " Hz";
    }
    return "stream " + type;
}

// The five lengths, then the texts: the title and the author are kept.
void ContentDescription(Reader& file, uint64_t body, uint64_t size, Found& found,
                        TextPolicy texts) {
    AsfContentDescription d;
    if (size < sizeof d || !file.Read(body, d)) return;
    uint64_t title = body + sizeof d, author = title + d.title.Value();
    if (author + d.author.Value() > body + size) return;
    found.title = Utf16Text(texts, file, title, d.title.Value(), false, TAG_TEXT_LIMIT);
    found.author = Utf16Text(texts, file, author, d.author.Value(), false, TAG_TEXT_LIMIT);
}

// Named values: a count, then each a name (its length, UTF-16LE), the
// value's type and length, and the value. The encoder is kept, as ffmpeg
// and Windows Media's tools name it.
struct AsfValueHead {
    Le16 type, length;
};
static_assert(sizeof(AsfValueHead) == 4);
constexpr uint16_t VALUE_TEXT = 0;  // UTF-16LE

void ExtendedDescription(Reader& file, uint64_t body, uint64_t end, Found& found,
                         TextPolicy texts) {
    constexpr uint64_t LENGTH = sizeof(Le16);
    uint16_t count = file.U16(body);
    uint64_t at = body + LENGTH;
    for (uint32_t i = 0; i < count && i < DESCRIPTOR_LIMIT && at + LENGTH <= end; ++i) {
        uint64_t nameLength = file.U16(at), head = at + LENGTH + nameLength;
        AsfValueHead v;
        if (head + sizeof v > end || !file.Read(head, v)) return;
        uint64_t value = head + sizeof v, valueLength = v.length.Value();
        if (valueLength > end - value) return;
        std::string name = Utf16Text(texts, file, at + LENGTH, nameLength, false, 64);
        if (v.type.Value() == VALUE_TEXT &&
            (name == "WM/EncodingSettings" || name == "WM/ToolName") && found.encoder.empty())
            found.encoder = Utf16Text(texts, file, value, valueLength, false);
        at = value + valueLength;
    }
}

Found WalkHeader(Reader& file, uint64_t end, uint32_t objects, Report& report) {
    Found found;
    uint64_t at = sizeof(AsfHeader);
    for (uint32_t i = 0; i < objects && i < OBJECT_LIMIT && at < end; ++i) {
        AsfObject o;
        uint64_t size = file.Read(at, o) ? o.size.Value() : 0;
        if (size < sizeof o || size > end - at) {
            report.Problem("ASF header object " + std::to_string(i + 1) + " at offset " +
                           std::to_string(at) + " has a size that does not fit the header");
            break;
        }
        uint64_t body = at + sizeof o, length = size - sizeof o;
        std::string id = GuidText(o.guid);
        if (id == FILE_PROPERTIES) found.properties = file.Read(body, found.file);
        if (id == STREAM_PROPERTIES) {
            std::string stream = Stream(file, body, length, found, report.texts);
            found.streams.Add(report.texts, stream);
        }
        if (id == CONTENT_DESCRIPTION) ContentDescription(file, body, length, found, report.texts);
        if (id == EXTENDED_DESCRIPTION)
            ExtendedDescription(file, body, at + size, found, report.texts);
        at += size;
    }
    return found;
}

std::string Duration(const AsfFileProperties& p) {
    double seconds = p.playDuration.Value() / 1e7 - p.prerollMs.Value() / 1e3;
    if (seconds <= 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, ", %.1f s", seconds);
    return text;
}

}  // namespace

// The header object's GUID is sixteen bytes: a strong mark; its size must
// lie in the file.
bool IdentifyAsf(Reader& file, Report& report) {
    AsfHeader h;
    if (!file.Read(0, h) || GuidText(h.object.guid) != HEADER) return false;
    uint64_t size = h.object.size.Value();
    if (size < sizeof h || size > file.Size()) {
        report.Problem("ASF header object of " + Plural(size, "byte") + " does not fit the file");
        size = size < sizeof h ? sizeof h : file.Size();
    }
    Found found = WalkHeader(file, size, h.objects.Value(), report);
    std::string line = found.video   ? "Windows Media video (ASF)"
                       : found.audio ? "Windows Media audio (ASF)"
                                     : "ASF media";
    if (found.properties) line += Duration(found.file);
    line += found.streams.Text(report.texts);
    report.Add(LineKind::Format, line);
    report.compressedAs = "Windows Media data";
    std::string tags = TitleLine(found.title, found.author);
    if (!tags.empty()) report.Add(LineKind::Detail, tags);
    if (!found.encoder.empty()) report.Add(LineKind::Creator, found.encoder);
    // Packets are all of one size in a file that is not a broadcast.
    uint64_t packets = found.file.packets.Value(), packetSize = found.file.maxPacket.Value();
    if (found.properties && packetSize == found.file.minPacket.Value() &&
        !file.Holds(size, packets, packetSize))
        report.Problem("ASF file properties count " + Plural(packets, "packet") + " of " +
                       Plural(packetSize, "byte") + ", more than the file holds");
    constexpr uint32_t BROADCAST = 0x01;  // written as a stream: no size known
    if (found.properties && !(found.file.flags.Value() & BROADCAST) &&
        found.file.fileSize.Value() != file.Size())
        report.Problem("ASF file properties state " + Plural(found.file.fileSize.Value(), "byte") +
                       ", the file has " + std::to_string(file.Size()));
    return true;
}

}  // namespace qvrc
