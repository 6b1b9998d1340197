// AIFF and AIFF-C audio: an IFF form whose common chunk gives the channels,
// the sample frames, their size and the rate; the name, author and comment
// chunks what the file says of itself.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The IFF form and its chunks, big-endian, each padded to an even length.
struct IffChunk {
    char id[4];
    Be32 size;
};
struct IffForm {
    IffChunk chunk;  // "FORM"
    char type[4];    // "AIFF" or "AIFC"
};
// The common chunk: the rate is an 80-bit IEEE extended number; AIFF-C
// adds the compression's code and its name (a Pascal string).
struct AiffCommon {
    Be16 channels;
    Be32 frames;
    Be16 bits;
    Be16 exponent;  // the sign in the top bit
    Be64 mantissa;  // its integer bit explicit
    char compression[4];
};
// The comments chunk: their count, then each a time stamp, a marker, the
// text's length and the text.
struct AiffComment {
    Be32 timeStamp;
    Be16 marker, length;
};
struct AiffComments {
    Be16 count;
    AiffComment first;
};
static_assert(sizeof(IffChunk) == 8 && sizeof(IffForm) == 12);
static_assert(sizeof(AiffComment) == 8 && sizeof(AiffComments) == 10);
static_assert(offsetof(AiffCommon, exponent) == 8 && sizeof(AiffCommon) == 22);
constexpr size_t AIFF_COMMON_SIZE = 18;  // without the compression fields
constexpr double RATE_LIMIT = 10e6;
constexpr uint16_t EXPONENT_BIAS = 16383, EXPONENT_MASK = 0x7FFF;
constexpr int CHUNK_LIMIT = 1000;
constexpr size_t TEXT_LIMIT = 200;

struct Chunks {
    bool common = false;
    size_t commonBytes = 0;  // of the chunk's fields that the file holds
    AiffCommon comm{};
    bool sound = false;
    uint64_t soundBytes = 0;  // of the sound data chunk's samples, as far as the file holds them
    std::string name, author, comment;
};

// The rate the extended number holds; 0 when it holds none (zero, not a
// number, infinite, negative).
double Rate(const AiffCommon& c) {
    uint16_t exponent = c.exponent.Value();
    uint64_t mantissa = c.mantissa.Value();
    if (exponent & 0x8000 || (exponent & EXPONENT_MASK) == EXPONENT_MASK || mantissa == 0) return 0;
    return std::ldexp(double(mantissa), int(exponent & EXPONENT_MASK) - EXPONENT_BIAS - 63);
}

std::string Compression(const char (&code)[4]) {
    static const struct {
        const char* code;
        const char* name;
    } names[] = {{"NONE", "not compressed"},
                 {"sowt", "little-endian PCM"},
                 {"twos", "PCM"},
                 {"fl32", "32-bit float"},
                 {"FL32", "32-bit float"},
                 {"fl64", "64-bit float"},
                 {"ulaw", "mu-law"},
                 {"ULAW", "mu-law"},
                 {"alaw", "A-law"},
                 {"ALAW", "A-law"},
                 {"ima4", "IMA ADPCM"},
                 {"GSM ", "GSM"},
                 {"MAC3", "MACE 3:1"},
                 {"MAC6", "MACE 6:1"},
                 {"Qclp", "QCELP"},
                 {"QDM2", "QDesign 2"}};
    std::string text(code, 4);
    for (const auto& n : names)
        if (text == n.code) return n.name;
    return "compression " + Quoted(FieldText(TextPolicy::Cut, code, 4));
}

// The text of a chunk that holds only text (NAME, AUTH, ANNO), or of the
// first comment of a COMT chunk: its count, then each comment's time
// stamp, marker and length before its text.
std::string ChunkText(TextPolicy texts, Reader& file, const char* id, uint64_t body,
                      uint64_t size) {
    if (std::string(id, 4) != "COMT")
        return FieldText(texts, file, body, size < TEXT_LIMIT ? size : TEXT_LIMIT);
    AiffComments c;
    if (size < sizeof c || !file.Read(body, c) || c.count.Value() == 0) return "";
    uint64_t length = c.first.length.Value();
    if (length > size - sizeof c) return "";
    return FieldText(texts, file, body + sizeof c, length < TEXT_LIMIT ? length : TEXT_LIMIT);
}

Chunks WalkChunks(Reader& file, uint64_t end, Report& report) {
    Chunks found;
    uint64_t at = sizeof(IffForm);
    IffChunk chunk;
    for (int i = 0; i < CHUNK_LIMIT && at < end && file.Read(at, chunk); ++i) {
        uint64_t size = chunk.size.Value(), body = at + sizeof chunk;
        std::string id(chunk.id, 4);
        if (!file.Has(body, size)) {
            report.Problem("AIFF chunk " + Quoted(FieldText(report.texts, chunk.id, 4)) +
                           " extends past the end of the file");
            size = file.Size() - body;
        }
        if (id == "COMM" && !found.common) {
            found.common = true;
            found.commonBytes = file.ReadZeroFilled(body, found.comm);
            if (size < found.commonBytes) found.commonBytes = size;
        } else if (id == "SSND" && !found.sound) {
            constexpr uint64_t OFFSET_AND_BLOCK_SIZE = 8;
            found.sound = true;
            found.soundBytes = size > OFFSET_AND_BLOCK_SIZE ? size - OFFSET_AND_BLOCK_SIZE : 0;
        } else if (id == "NAME" && found.name.empty()) {
            found.name = ChunkText(report.texts, file, chunk.id, body, size);
        } else if (id == "AUTH" && found.author.empty()) {
            found.author = ChunkText(report.texts, file, chunk.id, body, size);
        } else if ((id == "COMT" || id == "ANNO") && found.comment.empty()) {
            found.comment = ChunkText(report.texts, file, chunk.id, body, size);
        }
        at = body + size + (size & 1);
    }
    return found;
}

// Whether the samples the common chunk counts are there, for the codings
// whose size follows from the count.
bool SamplesFit(const Chunks& chunks, bool compressed, Report& report) {
    const AiffCommon& c = chunks.comm;
    std::string code(c.compression, 4);
    if (!chunks.sound || (compressed && code != "NONE" && code != "sowt" && code != "twos"))
        return true;
    uint64_t need = uint64_t(c.frames.Value()) * c.channels.Value() * ((c.bits.Value() + 7) / 8);
    if (need <= chunks.soundBytes) return true;
    report.Problem("AIFF common chunk counts " + Plural(c.frames.Value(), "sample frame") +
                   ", the sound data holds " + Plural(chunks.soundBytes, "byte"));
    return false;
}

// "16-bit, mono, 8000 Hz, 0.5 s" and, for AIFF-C, the compression.
std::string Sound(const Chunks& chunks, bool compressed, Report& report) {
    const AiffCommon& c = chunks.comm;
    double rate = Rate(c);
    uint16_t channels = c.channels.Value();
    if (rate < 1 || rate > RATE_LIMIT || channels == 0) {
        report.Problem("AIFF common chunk states " + Plural(channels, "channel") +
                       " and no usable sample rate");
        return "";
    }
    char hz[32];
    std::snprintf(hz, sizeof hz, rate == std::floor(rate) ? "%.0f Hz" : "%.2f Hz", rate);
    std::string text =
        ", " + std::to_string(c.bits.Value()) + "-bit, " + Channels(channels) + ", " + hz;
    if (SamplesFit(chunks, compressed, report))
        text += ", " + Seconds(c.frames.Value(), uint32_t(rate + 0.5));
    if (compressed) text += ", " + Compression(c.compression);
    return text;
}

}  // namespace

bool IdentifyAiff(Reader& file, Report& report) {
    IffForm form;
    if (!file.Read(0, form) || !HasSignature(form.chunk.id, "FORM")) return false;
    bool compressed = HasSignature(form.type, "AIFC");
    if (!compressed && !HasSignature(form.type, "AIFF")) return false;
    uint64_t end = sizeof(IffChunk) + uint64_t(form.chunk.size.Value());
    if (end > file.Size()) report.Problem("AIFF form extends past the end of the file");
    Chunks chunks = WalkChunks(file, end, report);
    std::string line = compressed ? "AIFF-C audio" : "AIFF audio";
    if (chunks.commonBytes >= (compressed ? sizeof(AiffCommon) : AIFF_COMMON_SIZE))
        line += Sound(chunks, compressed, report);
    else
        report.Problem("AIFF common chunk missing or truncated");
    report.Add(LineKind::Format, line);
    std::string tags = TitleLine(chunks.name, chunks.author);
    if (!tags.empty()) report.Add(LineKind::Detail, tags);
    if (!chunks.comment.empty()) report.Add(LineKind::Detail, "comment " + Quoted(chunks.comment));
    return true;
}

}  // namespace qvrc
