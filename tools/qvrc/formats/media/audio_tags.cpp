#include "formats/media/audio_tags.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "fields/fields.h"
#include "fields/text.h"
#include "read/layout.h"

namespace qvrc {

std::string Channels(uint32_t count) {
    return count == 1 ? "mono" : count == 2 ? "stereo" : std::to_string(count) + " channels";
}

std::string Seconds(uint64_t samples, uint32_t rate) {
    if (rate == 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(samples) / rate);
    return text;
}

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
    for (uint32_t i = 0; i < count && i < 1000 && at + LENGTH <= end && !(title && artist); ++i) {
        uint32_t length = file.U32(at);
        if (length > end - at - LENGTH) break;
        std::string comment =
            Trimmed(TextBeforeNul(file, at + LENGTH, length < 200 ? length : 200));
        if (!title) title = ValueOf(texts, comment, "TITLE");
        if (!artist) artist = ValueOf(texts, comment, "ARTIST");
        at += LENGTH + length;
    }
    return TitleLine(title.value_or(""), artist.value_or(""));
}

}  // namespace qvrc
