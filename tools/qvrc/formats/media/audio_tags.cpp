/*
 * Turns the numbers and tag blocks of audio files into the short phrases that report lines are
 * built from. The small formatters word channel counts, coding tags and durations, while a
 * StreamList takes streams one by one through Add and joins them in Text. The two tag readers walk
 * entries that state their own length, Vorbis comments forward from a given offset and APE items
 * from a start worked out from the footer. Both pass the title and artist they find to TitleLine,
 * so the wording is the same and nothing found gives an empty string.
 */
#include "formats/media/audio_tags.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "fields/fields.h"
#include "fields/text.h"
#include "read/layout.h"

namespace qvrc {

std::string Channels(uint32_t count) {
    return count == 1 ? "mono" : count == 2 ? "stereo" : std::to_string(count) + " channels";
}

std::string WaveFormatName(uint16_t tag) {
    switch (tag) {
        case 0x0001:
            return "PCM";
        case 0x0002:
            return "Microsoft ADPCM";
        case 0x0003:
            return "IEEE float";
        case 0x0006:
            return "A-law";
        case 0x0007:
            return "mu-law";
        case 0x0011:
            return "IMA ADPCM";
        case 0x0055:
            return "MPEG layer 3";
        case 0x0160:
            return "WMA 1";
        case 0x0161:
            return "WMA 2";
        case 0x0162:
            return "WMA Pro";
        case 0x0163:
            return "WMA Lossless";
        case 0xFFFE:
            return "extensible";
        default:
            return "format " + Hex(tag);
    }
}

// Rounded to a tenth: 4000 samples at 8000 Hz give "0.5 s".
std::string Seconds(uint64_t samples, uint32_t rate) {
    if (rate == 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(samples) / rate);
    return text;
}

namespace {
constexpr size_t LISTED_STREAMS = 4;
}  // namespace

// Streams over the limit are counted but not stored, so Text can still state the true total.
void StreamList::Add(TextPolicy texts, std::string stream) {
    if (shown.size() < ListLimit(texts, LISTED_STREAMS)) shown.push_back(std::move(stream));
    ++count;
}

std::string StreamList::Text(TextPolicy texts) const {
    if (count == 0) return "";
    return ", " + Plural(count, "stream") + ": " + JoinLimited(texts, shown, 90, ", ") +
           (count > shown.size() ? ", ..." : "");
}

// An artist without a title still gives a line, with "?" in the title's place.
std::string TitleLine(const std::string& title, const std::string& artist) {
    if (title.empty() && artist.empty()) return "";
    std::string line = "title " + Quoted(title.empty() ? "?" : title);
    if (!artist.empty()) line += " by " + Quoted(artist);
    return line;
}

namespace {

// The value of `comment` when it is `KEY=value`, the key in any case.
std::optional<std::string> ValueOf(TextPolicy texts, const std::string& comment,
                                   const std::string& key) {
    // The size test comes first, as it keeps both the index and the comparison inside the comment.
    // Only the comment's letters are raised to upper case, so the key must be passed in capitals:
    // "Title=x" matches "TITLE".
    if (comment.size() <= key.size() || comment[key.size()] != '=' ||
        !std::equal(key.begin(), key.end(), comment.begin(),
                    [](char a, char b) { return a == (b >= 'a' && b <= 'z' ? b - 32 : b); }))
        return std::nullopt;
    return FileText(texts, comment.substr(key.size() + 1), TextCoding::Utf8, TAG_TEXT_LIMIT);
}

}  // namespace

// A Vorbis comment block: the vendor string, then the count of comments,
// each a length and its text in UTF-8.
std::string VorbisTitleLine(TextPolicy texts, Reader& file, uint64_t at, uint64_t end) {
    constexpr uint64_t LENGTH = sizeof(Le32);
    at += LENGTH + file.U32(at);  // past the vendor
    uint32_t count = file.U32(at);
    at += LENGTH;
    std::optional<std::string> title, artist;  // the first of each
    // A comment with an empty value, such as "TITLE=", still counts as found, and a later TITLE is
    // then ignored.
    for (uint32_t i = 0; i < count && i < 1000 && at + LENGTH <= end && !(title && artist); ++i) {
        uint32_t length = file.U32(at);
        // The loop condition has made sure that at + LENGTH is within end, so this subtraction
        // cannot wrap.
        if (length > end - at - LENGTH) break;
        std::string comment =
            Trimmed(TextBeforeNul(file, at + LENGTH, length < 200 ? length : 200));
        if (!title) title = ValueOf(texts, comment, "TITLE");
        if (!artist) artist = ValueOf(texts, comment, "ARTIST");
        // Steps by the full stated length, though at most 200 bytes of the text were read.
        at += LENGTH + length;
    }
    return TitleLine(title.value_or(""), artist.value_or(""));
}

namespace {

// An APE tag's footer (its header, when there, has the same fields), and
// each item: the value's size, flags, a NUL-ended key, then the value.
struct ApeTagFooter {
    char preamble[8];  // "APETAGEX"
    // The size counts the items and this footer.
    Le32 version, size, items, flags;
    uint8_t reserved[8];
};
struct ApeTagItem {
    Le32 valueSize, flags;
};
static_assert(sizeof(ApeTagFooter) == 32 && sizeof(ApeTagItem) == 8);
constexpr uint64_t ID3V1_SIZE = 128, APE_KEY_LIMIT = 256;
constexpr uint32_t APE_ITEM_LIMIT = 1000;

// The footer must end at `end`. The bounds on its size let the caller subtract it from `end`
// without wrapping and keep the items' start at or before the footer.
bool FooterAt(Reader& file, uint64_t end, ApeTagFooter& footer) {
    return end >= sizeof footer && file.Read(end - sizeof footer, footer) &&
           HasSignature(footer.preamble, "APETAGEX") && footer.size.Value() >= sizeof footer &&
           footer.size.Value() <= end;
}

}  // namespace

std::string ApeTagTitleLine(TextPolicy texts, Reader& file) {
    ApeTagFooter footer;
    uint64_t end = file.Size();
    if (!FooterAt(file, end, footer)) {
        // A file too short for an ID3v1 tag gets 0 here, which FooterAt refuses.
        end = file.Size() >= ID3V1_SIZE ? file.Size() - ID3V1_SIZE : 0;
        if (!file.Matches(end, "TAG") || !FooterAt(file, end, footer)) return "";
    }
    // Items fill [at, last): with `end` 1000 and a size of 100 they run from 900 to 968, where the
    // footer starts.
    uint64_t at = end - footer.size.Value(), last = end - sizeof footer;
    std::string title, artist;
    for (uint32_t i = 0; i < footer.items.Value() && i < APE_ITEM_LIMIT && at < last; ++i) {
        ApeTagItem item;
        if (!file.Read(at, item)) break;
        uint64_t key = at + sizeof item;
        std::string name = TextBeforeNul(file, key, APE_KEY_LIMIT);
        // The 1 skips the key's NUL, which valueSize does not count.
        uint64_t value = key + name.size() + 1, size = item.valueSize.Value();
        if (value > last || size > last - value) break;
        std::string text = FieldText(texts, file, value, size < 200 ? size : 200, TAG_TEXT_LIMIT);
        // An empty value leaves the title open for a later item, unlike in the Vorbis walk.
        if (Lower(name) == "title" && title.empty()) title = text;
        if (Lower(name) == "artist" && artist.empty()) artist = text;
        at = value + size;
    }
    return TitleLine(title, artist);
}

}  // namespace qvrc
