// Ogg streams: the codec of the first packet (Vorbis, Opus, FLAC, Speex,
// Theora), and title and artist from the comment header.
#include <cstddef>
#include <string>

#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Ogg page header, then its segment table; and the first packet of each codec.
struct OggPageHeader {
    char capture[4];  // "OggS"
    uint8_t version, type;
    Le64 granule;
    Le32 serial, sequence, checksum;
    uint8_t segments;
};
static_assert(sizeof(OggPageHeader) == 27);
struct VorbisIdentification {
    uint8_t type;
    char vorbis[6];
    Le32 version;
    uint8_t channels;
    Le32 rate;
};
struct OpusHead {
    char magic[8];
    uint8_t version, channels;
    Le16 preSkip;
    Le32 rate;
};
static_assert(offsetof(VorbisIdentification, channels) == 11 &&
              offsetof(VorbisIdentification, rate) == 12);
static_assert(offsetof(OpusHead, channels) == 9 && offsetof(OpusHead, rate) == 12);
constexpr uint64_t OGG_FIRST_PACKET_MIN = 16;  // what every codec's first packet holds at least

// The end of the Ogg page at `page`: its header, segment table and body.
uint64_t PageEnd(Reader& file, uint64_t page, uint64_t& body) {
    OggPageHeader header;
    file.ReadZeroFilled(page, header);
    body = page + sizeof header + header.segments;
    uint64_t end = body;
    for (uint8_t i = 0; i < header.segments; ++i)
        end += file.U8(page + sizeof header + i);  // the lacing values
    return end;
}

// Title and artist from the comment header, which begins the second page.
std::string OggTags(TextPolicy texts, Reader& file) {
    uint64_t body = 0, second = PageEnd(file, 0, body);
    if (!file.Matches(second, "OggS")) return "";
    uint64_t end = PageEnd(file, second, body);
    if (file.Matches(body, "\x03vorbis"))
        body += 7;
    else if (file.Matches(body, "OpusTags"))
        body += 8;
    else
        return "";
    return VorbisTitleLine(texts, file, body, end);
}

}  // namespace

bool IdentifyOgg(Reader& file, Report& report) {
    OggPageHeader page;
    file.ReadZeroFilled(0, page);
    if (!file.Matches(0, "OggS") || page.version != 0) return false;
    uint64_t packet = sizeof page + page.segments;
    VorbisIdentification vorbis;
    OpusHead opus;
    file.ReadZeroFilled(packet, vorbis);
    file.ReadZeroFilled(packet, opus);
    std::string line;
    if (file.Matches(packet, "\x01vorbis"))
        line = "Ogg Vorbis audio, " + std::to_string(vorbis.rate.Value()) + " Hz, " +
               Channels(vorbis.channels);
    else if (file.Matches(packet, "OpusHead"))
        line = "Ogg Opus audio, " + Channels(opus.channels) + ", input " +
               std::to_string(opus.rate.Value()) + " Hz";
    else if (file.Matches(packet,
                          "\x7F"
                          "FLAC",
                          5))
        line = "Ogg FLAC audio";
    else if (file.Matches(packet, "Speex   "))
        line = "Ogg Speex audio";
    else if (file.Matches(packet, "\x80theora"))
        line = "Ogg Theora video";
    else
        line = "Ogg data";
    report.Add(LineKind::Format, line);
    report.compressedAs = "Ogg data";
    if (!file.Has(packet, OGG_FIRST_PACKET_MIN)) report.Problem("first Ogg page truncated");
    std::string tags = OggTags(report.texts, file);
    if (!tags.empty()) report.Add(LineKind::Detail, tags);
    return true;
}

}  // namespace qvrc
