// Audio: FLAC, Ogg (Vorbis, Opus, FLAC, Speex, Theora) and MP3 behind an
// ID3v2 tag.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "report/fields.h"
#include "formats/formats.h"

namespace qvrc {
namespace {

// FLAC: "fLaC", then metadata blocks; STREAMINFO comes first.
constexpr uint64_t FLAC_FIRST_BLOCK = 4, FLAC_BLOCK_HEADER = 4, FLAC_STREAMINFO_SIZE = 34;
// Two 16-bit block sizes and two 24-bit frame sizes come first: 2 + 2 + 3 + 3 = 10.
constexpr uint64_t STREAMINFO_PACKED = 10;  // rate, channels, bits and samples in 64 bits
constexpr uint8_t FLAC_LAST_BLOCK = 0x80, FLAC_TYPE_MASK = 0x7F, FLAC_VORBIS_COMMENT = 4;
constexpr int FLAC_BLOCK_LIMIT = 64;

// Ogg page header and the first packet of each codec.
constexpr uint64_t OGG_SEGMENT_COUNT = 26, OGG_SEGMENTS = 27;
// Offsets from the start of the packet, its magic included. For Vorbis, a type byte, "vorbis" and
// a 32-bit version put the channel count at 1 + 6 + 4 = 11.
constexpr uint64_t VORBIS_CHANNELS = 11, VORBIS_RATE = 12, OPUS_CHANNELS = 9, OPUS_RATE = 12;

// ID3v2: "ID3", version, revision, flags, a 28-bit "synchsafe" size.
constexpr uint64_t ID3_VERSION = 3, ID3_FLAGS = 5, ID3_SIZE = 6, ID3_HEADER = 10, ID3_FRAME_HEADER = 10;
constexpr uint8_t ID3_FOOTER_PRESENT = 0x10;
constexpr int ID3_FRAME_LIMIT = 256;
constexpr size_t TAG_TEXT_LIMIT = 40;

// Seven bits a byte, highest first, the top bit dropped: 00 00 02 01 is 2 * 128 + 1 = 257.
uint32_t Synchsafe(Reader& file, uint64_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 7 | (file.U8(at + i) & 0x7F);
    return value;
}

std::string Channels(uint32_t count) {
    return count == 1 ? "mono" : count == 2 ? "stereo" : std::to_string(count) + " channels";
}

// A rate of 0 would divide by zero, so it gives an empty string. 441000 samples at 44100 Hz give
// "10.0 s".
std::string Seconds(uint64_t samples, uint32_t rate) {
    if (rate == 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(samples) / rate);
    return text;
}

// The "KEY=value" comments of a Vorbis comment block.
std::string VorbisComment(Reader& file, uint64_t at, uint64_t end, const std::string& key) {
    uint64_t vendor = file.U32(at);
    at += 4 + vendor;
    uint32_t count = file.U32(at);
    at += 4;
    // The count comes from the file, so it is capped at 1000. The test of at against end also
    // keeps the subtraction below from wrapping, since a large vendor length can put at beyond
    // end.
    for (uint32_t i = 0; i < count && i < 1000 && at + 4 <= end; ++i) {
        uint32_t length = file.U32(at);
        if (length > end - at - 4) break;
        std::string comment = FieldText(file, at + 4, length < 200 ? length : 200, 200);
        // The '=' must stand right behind the key, so "TITLESORT=x" is no match for TITLE. Only
        // the comment's letters are raised to upper case; a key passed in lower case would never
        // match. The first match wins.
        if (comment.size() > key.size() && comment[key.size()] == '=' &&
            std::equal(key.begin(), key.end(), comment.begin(),
                       [](char a, char b) { return a == (b >= 'a' && b <= 'z' ? b - 32 : b); }))
            return Printable(comment.substr(key.size() + 1), TAG_TEXT_LIMIT);
        at += 4 + length;
    }
    return "";
}

// An artist without a title still gives a line, with "?" in the title's place; only when both are
// empty is there none.
std::string TitleLine(const std::string& title, const std::string& artist) {
    if (title.empty() && artist.empty()) return "";
    std::string line = "title " + Quoted(title.empty() ? "?" : title);
    if (!artist.empty()) line += " by " + Quoted(artist);
    return line;
}

// Once the signature matches, the answer is true even for a damaged file; damage is told through
// Problem, and no other format gets a try.
bool IdentifyFlac(Reader& file, Report& report) {
    if (!file.Matches(0, "fLaC", 4)) return false;
    report.compressedAs = "FLAC data";
    uint64_t info = FLAC_FIRST_BLOCK + FLAC_BLOCK_HEADER;
    if ((file.U8(FLAC_FIRST_BLOCK) & FLAC_TYPE_MASK) != 0 || !file.Has(info, FLAC_STREAMINFO_SIZE)) {
        report.Add(LineKind::Format, "FLAC audio");
        report.Problem("FLAC stream information missing or truncated");
        return true;
    }
    uint64_t packed = file.U64(info + STREAMINFO_PACKED, true);
    // From the top: 20 bits of rate, 3 of channels less one, 5 of bits less one, 36 of samples.
    // When the upper half is 0x0AC442F0, that reads 44100 Hz, 1 + 1 channels and 15 + 1 bits.
    uint32_t rate = static_cast<uint32_t>(packed >> 44), channels = (packed >> 41 & 7) + 1;
    uint32_t bits = (packed >> 36 & 31) + 1;
    uint64_t samples = packed & 0xFFFFFFFFFull;
    std::string line = "FLAC audio, " + std::to_string(rate) + " Hz, " + std::to_string(bits) + "-bit, " +
                       Channels(channels);
    // A sample count of 0 means the length is unknown in FLAC, so no duration is shown.
    if (samples) line += ", " + Seconds(samples, rate);
    report.Add(LineKind::Format, line);
    uint64_t at = FLAC_FIRST_BLOCK;
    for (int i = 0; i < FLAC_BLOCK_LIMIT; ++i) {
        uint8_t type = file.U8(at);
        // The 32 bits read here begin with the type byte; the mask drops it and leaves the 24-bit
        // length, which does not count the header.
        uint64_t length = file.U32(at, true) & 0xFFFFFF, body = at + FLAC_BLOCK_HEADER;
        if (!file.Has(body, length)) {
            report.Problem("FLAC metadata block extends past the end of the file");
            break;
        }
        if ((type & FLAC_TYPE_MASK) == FLAC_VORBIS_COMMENT) {
            std::string tags = TitleLine(VorbisComment(file, body, body + length, "TITLE"),
                                         VorbisComment(file, body, body + length, "ARTIST"));
            if (!tags.empty()) report.Add(LineKind::Detail, tags);
        }
        if (type & FLAC_LAST_BLOCK) break;
        at = body + length;
    }
    return true;
}

// The end of the Ogg page at `page`: its header, segment table and body.
uint64_t PageEnd(Reader& file, uint64_t page, uint64_t& body) {
    uint8_t segments = file.U8(page + OGG_SEGMENT_COUNT);
    body = page + OGG_SEGMENTS + segments;
    uint64_t end = body;
    for (uint8_t i = 0; i < segments; ++i) end += file.U8(page + OGG_SEGMENTS + i);
    return end;
}

// Title and artist from the comment header, which begins the second page.
std::string OggTags(Reader& file) {
    uint64_t body = 0, second = PageEnd(file, 0, body);
    if (!file.Matches(second, "OggS", 4)) return "";
    uint64_t end = PageEnd(file, second, body);
    // Steps over the packet's magic so that body stands on the vendor length, where VorbisComment
    // starts. Other codecs give no tags. The page's end is the limit, so comments that run on into
    // a later page are not followed.
    if (file.Matches(body, "\x03vorbis", 7)) body += 7;
    else if (file.Matches(body, "OpusTags", 8)) body += 8;
    else return "";
    return TitleLine(VorbisComment(file, body, end, "TITLE"), VorbisComment(file, body, end, "ARTIST"));
}

bool IdentifyOgg(Reader& file, Report& report) {
    if (!file.Matches(0, "OggS", 4) || file.U8(4) != 0) return false;
    // The first packet starts behind the segment table, whose length varies: with one segment, at
    // 27 + 1 = 28.
    uint64_t packet = OGG_SEGMENTS + file.U8(OGG_SEGMENT_COUNT);
    std::string line;
    // The FLAC magic below is written as two literals because F is a hex digit: joined, the escape
    // \x7F would swallow the F of "FLAC".
    if (file.Matches(packet, "\x01vorbis", 7))
        line = "Ogg Vorbis audio, " + std::to_string(file.U32(packet + VORBIS_RATE)) + " Hz, " +
               Channels(file.U8(packet + VORBIS_CHANNELS));
    else if (file.Matches(packet, "OpusHead", 8))
        line = "Ogg Opus audio, " + Channels(file.U8(packet + OPUS_CHANNELS)) + ", input " +
               std::to_string(file.U32(packet + OPUS_RATE)) + " Hz";
    else if (file.Matches(packet, "\x7F" "FLAC", 5)) line = "Ogg FLAC audio";
    else if (file.Matches(packet, "Speex   ", 8)) line = "Ogg Speex audio";
    else if (file.Matches(packet, "\x80theora", 7)) line = "Ogg Theora video";
    else line = "Ogg data";
    report.compressedAs = "Ogg data";
    report.Add(LineKind::Format, line);
    if (!file.Has(packet, 16)) report.Problem("first Ogg page truncated");
    std::string tags = OggTags(file);
    if (!tags.empty()) report.Add(LineKind::Detail, tags);
    return true;
}

// A text frame's text: its encoding byte, then Latin-1, UTF-16 or UTF-8.
std::string Id3Text(Reader& file, uint64_t at, uint32_t size) {
    // One byte holds only the encoding, with no text behind it.
    if (size < 2) return "";
    uint8_t encoding = file.U8(at);
    if (encoding == 1 || encoding == 2) {
        bool big = encoding == 2;
        uint64_t text = at + 1;
        // U16 reads little-endian, so the mark FE FF of big-endian text arrives as 0xFFFE, and FF
        // FE as 0xFEFF. Either mark is skipped; without one, encoding 1 is taken as little-endian.
        // Encoding 2 is big-endian and has no mark.
        if (encoding == 1 && file.U16(text) == 0xFFFE) text += 2, big = true;
        else if (encoding == 1 && file.U16(text) == 0xFEFF) text += 2;
        return Utf16Text(file, text, size - (text - at), big, TAG_TEXT_LIMIT);
    }
    return FieldText(file, at + 1, size - 1 < 200 ? size - 1 : 200, TAG_TEXT_LIMIT);
}

// The MPEG audio frame header right after the tag: 11 sync bits, then
// version, layer, bit rate and sample rate indexes, and the channel mode.
constexpr uint32_t MPEG_SYNC = 0x7FF;
constexpr int MPEG_SYNC_SHIFT = 21, MPEG_VERSION_SHIFT = 19, MPEG_LAYER_SHIFT = 17, MPEG_BITRATE_SHIFT = 12,
              MPEG_RATE_SHIFT = 10, MPEG_MODE_SHIFT = 6;
// The codes do not follow the names: version 0 is MPEG-2.5, and layers count backwards, so 3 is
// layer I.
constexpr uint32_t MPEG_VERSION_1 = 3, MPEG_VERSION_2 = 2, MPEG_VERSION_RESERVED = 1;
constexpr uint32_t MPEG_LAYER_3 = 1, MPEG_LAYER_2 = 2, MPEG_LAYER_RESERVED = 0;
constexpr uint32_t MPEG_BITRATE_BAD = 15, MPEG_RATE_RESERVED = 3, MPEG_MODE_MONO = 3;
constexpr int MPEG_PADDING_SHIFT = 9;

// ID3v1: 128 bytes at the very end.
constexpr uint64_t ID3V1_SIZE = 128, ID3V1_TITLE = 3, ID3V1_ARTIST = 33;

// Empty when the bits are no valid header, which IdentifyId3 takes as no audio after the tag. The
// header FF FB 90 64 gives "MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo".
std::string MpegFrame(Reader& file, uint64_t at) {
    uint32_t h = file.U32(at, true);
    if ((h >> MPEG_SYNC_SHIFT) != MPEG_SYNC) return "";
    uint32_t version = h >> MPEG_VERSION_SHIFT & 3, layer = h >> MPEG_LAYER_SHIFT & 3;
    uint32_t bitrate = h >> MPEG_BITRATE_SHIFT & 15, rate = h >> MPEG_RATE_SHIFT & 3;
    if (version == MPEG_VERSION_RESERVED || layer == MPEG_LAYER_RESERVED || bitrate == MPEG_BITRATE_BAD ||
        rate == MPEG_RATE_RESERVED)
        return "";
    static const uint16_t rates[3] = {44100, 48000, 32000};
    static const uint16_t layer3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    // The table holds the MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them: 44100,
    // 22050, 11025. The reserved index 3 is refused above, since it would read past the table.
    uint32_t hz = rates[rate] >> (version == MPEG_VERSION_1 ? 0 : version == MPEG_VERSION_2 ? 1 : 2);
    std::string text = std::string(version == MPEG_VERSION_1 ? "MPEG-1" : version == MPEG_VERSION_2 ? "MPEG-2" : "MPEG-2.5") +
                       " layer " + (layer == MPEG_LAYER_3 ? "III" : layer == MPEG_LAYER_2 ? "II" : "I");
    // The bit rate table is valid for MPEG-1 layer III alone, and index 0 names no fixed rate, so
    // other headers go without one.
    if (version == MPEG_VERSION_1 && layer == MPEG_LAYER_3 && bitrate)
        text += ", " + std::to_string(layer3[bitrate]) + " kbit/s";
    return text + ", " + std::to_string(hz) + " Hz, " + ((h >> MPEG_MODE_SHIFT & 3) == MPEG_MODE_MONO ? "mono" : "stereo");
}

// An MPEG-1 layer III frame's length in bytes, 0 when the header is not one.
uint64_t Layer3FrameLength(Reader& file, uint64_t at, uint32_t& header) {
    static const uint16_t layer3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const uint16_t rates[3] = {44100, 48000, 32000};
    header = file.U32(at, true);
    uint32_t bitrate = header >> MPEG_BITRATE_SHIFT & 15, rate = header >> MPEG_RATE_SHIFT & 3;
    if ((header >> MPEG_SYNC_SHIFT) != MPEG_SYNC || (header >> MPEG_VERSION_SHIFT & 3) != MPEG_VERSION_1 ||
        (header >> MPEG_LAYER_SHIFT & 3) != MPEG_LAYER_3 || bitrate == 0 || bitrate == MPEG_BITRATE_BAD ||
        rate == MPEG_RATE_RESERVED)
        return 0;
    // A frame holds 1152 samples, so its bytes are 1152 / 8 * bit rate / sample rate, plus one for
    // padding. At 128 kbit/s and 44100 Hz that is 417, or 418 with padding.
    return 144000ull * layer3[bitrate] / rates[rate] + (header >> MPEG_PADDING_SHIFT & 1);
}

// Eleven sync bits are weak: a second frame must start where the first ends,
// with the same sample rate.
bool IdentifyBareMp3(Reader& file, Report& report) {
    uint32_t first = 0, second = 0;
    uint64_t length = Layer3FrameLength(file, 0, first);
    // Only the sample rate has to agree: in a variable bit rate file the bit rate may differ from
    // frame to frame.
    if (length == 0 || Layer3FrameLength(file, length, second) == 0 ||
        (first >> MPEG_RATE_SHIFT & 3) != (second >> MPEG_RATE_SHIFT & 3))
        return false;
    // In a file shorter than an ID3v1 tag this looks at offset 0, where "TAG" cannot match because
    // the sync bits were found there.
    uint64_t tag = file.Size() >= ID3V1_SIZE ? file.Size() - ID3V1_SIZE : 0;
    bool v1 = file.Matches(tag, "TAG", 3);
    report.Add(LineKind::Format, std::string(v1 ? "MP3 audio with an ID3v1 tag, " : "MP3 audio, ") + MpegFrame(file, 0));
    report.compressedAs = "MP3 data";
    if (v1) {
        std::string tags = TitleLine(FieldText(file, tag + ID3V1_TITLE, 30), FieldText(file, tag + ID3V1_ARTIST, 30));
        if (!tags.empty()) report.Add(LineKind::Detail, tags);
    }
    return true;
}

bool IdentifyId3(Reader& file, Report& report) {
    if (!file.Matches(0, "ID3", 3) || file.U8(ID3_VERSION) < 2 || file.U8(ID3_VERSION) > 4) return false;
    uint8_t version = file.U8(ID3_VERSION);
    // The stored size leaves out the 10-byte header and the footer, so both are added to reach the
    // first audio byte.
    uint64_t end = ID3_HEADER + Synchsafe(file, ID3_SIZE) + (file.U8(ID3_FLAGS) & ID3_FOOTER_PRESENT ? 10 : 0);
    std::string title, artist;
    uint64_t at = ID3_HEADER;
    // Version 2 tags have shorter frame headers, so their frames are not read. A zero byte where a
    // frame ID should start is padding and ends the walk.
    for (int i = 0; version >= 3 && i < ID3_FRAME_LIMIT && at + ID3_FRAME_HEADER <= end && file.U8(at); ++i) {
        // Version 4 made frame sizes synchsafe; version 3 has plain big-endian ones. The bytes 00
        // 00 01 00 mean 128 in the first and 256 in the second.
        uint32_t size = version == 4 ? Synchsafe(file, at + 4) : file.U32(at + 4, true);
        if (file.Matches(at, "TIT2", 4)) title = Id3Text(file, at + ID3_FRAME_HEADER, size);
        if (file.Matches(at, "TPE1", 4)) artist = Id3Text(file, at + ID3_FRAME_HEADER, size);
        at += ID3_FRAME_HEADER + uint64_t(size);
    }
    std::string frame = MpegFrame(file, end);
    std::string tag = "ID3v2." + std::to_string(version) + " tag";
    if (!frame.empty()) report.compressedAs = "MP3 data";
    report.Add(LineKind::Format, frame.empty() ? "audio with an " + tag + " (no MPEG audio frame after it)"
                                               : "MP3 audio with an " + tag + ", " + frame);
    std::string tags = TitleLine(title, artist);
    if (!tags.empty()) report.Add(LineKind::Detail, tags);
    if (end > file.Size()) report.Problem("ID3 tag extends past the end of the file");
    return true;
}

}  // namespace

// Each function returns false before it touches the report, so a failed try leaves nothing behind
// for the next one.
bool IdentifyAudio(Reader& file, Report& report) {
    return IdentifyFlac(file, report) || IdentifyOgg(file, report) || IdentifyId3(file, report);
}

// Apart from IdentifyAudio, since a bare MP3 has no signature, only the two matching frame
// headers.
bool IdentifyMpegAudio(Reader& file, Report& report) { return IdentifyBareMp3(file, report); }

}  // namespace qvrc
