// RealMedia files (.rm, .rmvb, .ra in the container): the properties'
// length, each stream's coding with a picture's size or a sound's channels
// and rate, and the content description's title and author.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Every chunk: its id, its size (the head counted) and a version; the file
// header chunk ".RMF" comes first. Big-endian.
struct RmChunk {
    char id[4];
    Be32 size;
    Be16 version;
};
struct RmFileHeader {
    RmChunk chunk;
    Be32 fileVersion, headers;
};
struct RmProperties {  // "PROP"
    Be32 maxBitRate, avgBitRate, maxPacket, avgPacket, packets, durationMs, prerollMs;
    Be32 indexOffset, dataOffset;
    Be16 streams, flags;
};
struct RmMediaProperties {  // "MDPR": then the stream's name, its MIME type, its type data
    Be16 stream;
    Be32 maxBitRate, avgBitRate, maxPacket, avgPacket, startTime, prerollMs, durationMs;
};
static_assert(sizeof(RmChunk) == 10 && sizeof(RmFileHeader) == 18);
static_assert(sizeof(RmProperties) == 40 && offsetof(RmProperties, durationMs) == 20);
static_assert(sizeof(RmMediaProperties) == 30);

// A video stream's type data: its size, "VIDO", the coding, the picture's size.
struct RmVideo {
    Be32 size;
    char tag[4], codec[4];
    Be16 width, height;
};
static_assert(sizeof(RmVideo) == 16);
// A RealAudio stream's: ".ra" FD and the version; in version 4 the rate and
// the channels lie 48 and 54 bytes in, in version 5 six bytes later, and
// the coding's four letters after them.
constexpr char RA_TAG[] = ".ra\xFD";
constexpr uint64_t RA4_RATE = 48, RA4_CHANNELS = 54, RA5_SHIFT = 6, RA5_CODEC = 66;
constexpr int CHUNK_LIMIT = 64;

struct Found {
    bool properties = false;
    RmProperties props{};
    StreamList streams;
    std::string title, author;
};

// A length byte and that many bytes of text; `at` moves past it.
std::string LengthText(TextPolicy texts, Reader& file, uint64_t& at, uint64_t end) {
    uint64_t length = file.U8(at);
    std::string text = at + 1 + length <= end ? FieldText(texts, file, at + 1, length, 64) : "";
    at += 1 + length;
    return text;
}

std::string RealAudio(TextPolicy texts, Reader& file, uint64_t data, uint64_t length) {
    uint16_t version = file.U16(data + 4, true);
    if (version != 4 && version != 5) return "RealAudio " + std::to_string(version);
    uint64_t shift = version == 5 ? RA5_SHIFT : 0;
    if (length < RA4_CHANNELS + shift + 2) return "RealAudio";
    uint32_t rate = file.U16(data + RA4_RATE + shift, true);
    uint32_t channels = file.U16(data + RA4_CHANNELS + shift, true);
    std::string codec;
    if (version == 5 && length >= RA5_CODEC + 4) {
        codec = FieldText(texts, file, data + RA5_CODEC, 4);
    } else if (version == 4) {
        uint64_t at = data + RA4_CHANNELS + 2, end = data + length;
        LengthText(texts, file, at, end);  // the interleaver
        codec = LengthText(texts, file, at, end);
    }
    return "RealAudio " + (codec.empty() ? "" : codec + " ") + Channels(channels) + " " +
           std::to_string(rate) + " Hz";
}

std::string MediaStream(TextPolicy texts, Reader& file, uint64_t body, uint64_t end) {
    uint64_t at = body + sizeof(RmMediaProperties);
    LengthText(texts, file, at, end);  // the stream's name
    std::string mime = LengthText(texts, file, at, end);
    uint64_t length = file.U32(at, true), data = at + 4;
    if (data > end || length > end - data) return mime.empty() ? "stream" : mime;
    RmVideo video;
    if (length >= sizeof video && file.Read(data, video) && HasSignature(video.tag, "VIDO"))
        return FieldText(texts, video.codec, 4) + " " + std::to_string(video.width.Value()) +
               " x " + std::to_string(video.height.Value());
    if (length >= 6 && file.Matches(data, RA_TAG)) return RealAudio(texts, file, data, length);
    return mime.empty() ? "stream" : mime;
}

// Four texts, each after its 16-bit length: title, author, copyright, comment.
void Content(TextPolicy texts, Reader& file, uint64_t body, uint64_t end, Found& found) {
    uint64_t at = body;
    std::string* kept[] = {&found.title, &found.author};
    for (std::string* text : kept) {
        uint64_t length = file.U16(at, true);
        if (at + 2 + length > end) return;
        *text = FieldText(texts, file, at + 2, length, TAG_TEXT_LIMIT);
        at += 2 + length;
    }
}

Found WalkChunks(Reader& file, Report& report) {
    Found found;
    uint64_t at = file.U32(4, true);  // past the file header
    RmChunk chunk;
    for (int i = 0; i < CHUNK_LIMIT && file.Read(at, chunk); ++i) {
        uint64_t size = chunk.size.Value(), body = at + sizeof chunk;
        std::string id(chunk.id, 4);
        if (id == "DATA") break;  // the packets, read to the end: no more headers before them
        if (size < sizeof chunk || !file.Has(at, size)) {
            report.Problem("RealMedia chunk " + Quoted(FieldText(report.texts, chunk.id, 4)) +
                           " at offset " + std::to_string(at) + " does not fit the file");
            break;
        }
        if (id == "PROP") found.properties = file.Read(body, found.props);
        if (id == "CONT") Content(report.texts, file, body, at + size, found);
        if (id == "MDPR") {
            std::string stream = MediaStream(report.texts, file, body, at + size);
            found.streams.Add(report.texts, stream);
        }
        at += size;
    }
    return found;
}

}  // namespace

// ".RMF" and a file header of a size that exists.
bool IdentifyRealMedia(Reader& file, Report& report) {
    RmFileHeader h;
    if (!file.Read(0, h) || !HasSignature(h.chunk.id, ".RMF") ||
        h.chunk.size.Value() < sizeof(RmChunk) + 4 || !file.Has(0, h.chunk.size.Value()))
        return false;
    Found found = WalkChunks(file, report);
    std::string line = "RealMedia file";
    if (found.properties) {
        uint32_t ms = found.props.durationMs.Value();
        line += ", " + Seconds(ms, 1000);
    }
    line += found.streams.Text(report.texts);
    report.Add(LineKind::Format, line);
    report.compressedAs = "RealMedia data";
    std::string tags = TitleLine(found.title, found.author);
    if (!tags.empty()) report.Add(LineKind::Detail, tags);
    return true;
}

}  // namespace qvrc
