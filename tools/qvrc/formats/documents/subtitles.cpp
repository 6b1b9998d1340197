// Subtitles as text. SubRip: cues of an index line, a timing line
// "00:00:01,000 --> 00:00:02,500", text lines and a blank line, every cue
// so shaped. WebVTT (W3C): "WEBVTT" alone at the start, cues whose timing
// lines are "[hh:]mm:ss.ttt --> [hh:]mm:ss.ttt".
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "fields/text.h"
#include "formats/documents/documents.h"
#include "formats/documents/text_lines.h"

namespace qvrc {
namespace {

constexpr char ARROW[] = " --> ";

bool Digits(const std::string& text, size_t at, size_t count) {
    if (at + count > text.size()) return false;
    for (size_t i = at; i < at + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The digits at `at` (at most nine) as a number; how many there were.
size_t Number(const std::string& text, size_t at, uint64_t& value) {
    size_t count = 0;
    for (value = 0; count < 9 && Digits(text, at + count, 1); ++count)
        value = value * 10 + (text[at + count] - '0');
    return count;
}

// "hh:mm:ss,ttt" (SubRip; also with '.') or "[hh:]mm:ss.ttt" (WebVTT) at
// `at`, in milliseconds; its length, 0 when there is none.
size_t Time(const std::string& text, size_t at, bool webVtt, uint64_t& ms) {
    uint64_t first, second, third = 0, fraction;
    size_t i = at, n = Number(text, i, first);
    if (n == 0 || text.compare(i += n, 1, ":") != 0 || Number(text, ++i, second) != 2) return 0;
    i += 2;
    bool hours = text.compare(i, 1, ":") == 0;
    if (hours && Number(text, ++i, third) != 2) return 0;
    if (hours) i += 2;
    if (hours ? webVtt && n < 2 : !webVtt || n != 2) return 0;
    char mark = i < text.size() ? text[i] : '\0';
    if ((mark != '.' && (webVtt || mark != ',')) || Number(text, ++i, fraction) != 3) return 0;
    uint64_t h = hours ? first : 0, m = hours ? second : first, s = hours ? third : second;
    if (m > 59 || s > 59) return 0;
    ms = ((h * 60 + m) * 60 + s) * 1000 + fraction;
    return i + 3 - at;
}

// A cue's timing line; its end time in `end`.
bool Timing(const std::string& line, bool webVtt, uint64_t& end) {
    uint64_t start;
    size_t first = Time(line, 0, webVtt, start);
    if (first == 0 || line.compare(first, sizeof ARROW - 1, ARROW) != 0) return false;
    size_t second = Time(line, first + sizeof ARROW - 1, webVtt, end);
    return second != 0 && end >= start;
}

std::string Clock(uint64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu",
                  static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60),
                  static_cast<unsigned long long>(ms / 1000 % 60),
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

std::string Cues(const TextSample& sample, size_t cues, uint64_t last) {
    if (!sample.complete) return "";
    return ", " + Plural(cues, "cue") + (cues ? ", the last ending at " + Clock(last) : "");
}

}  // namespace

std::string SubRipTextName(const TextSample& sample, Report&, TextName&) {
    std::vector<std::string> lines = SampleLines(sample);
    size_t cues = 0, at = 0;
    uint64_t last = 0;
    while (at < lines.size()) {
        std::string index = TrimmedLine(lines[at]);
        if (index.empty()) {
            ++at;
            continue;
        }
        if (!Digits(index, 0, index.size())) return "";
        if (at + 1 >= lines.size()) break;  // the sample ends within the cue
        if (!Timing(TrimmedLine(lines[at + 1]), false, last)) return "";
        ++cues;
        for (at += 2; at < lines.size() && !TrimmedLine(lines[at]).empty(); ++at) {
        }
    }
    if (cues == 0) return "";
    return "SubRip subtitles" + Cues(sample, cues, last);
}

std::string WebVttTextName(const TextSample& sample, Report&, TextName&) {
    const std::string& text = sample.text;
    if (text.compare(0, 6, "WEBVTT") != 0 ||
        (text.size() > 6 && std::string(" \t\r\n").find(text[6]) == std::string::npos))
        return "";
    size_t cues = 0;
    uint64_t last = 0, end;
    for (const std::string& line : SampleLines(sample))
        if (line.find(ARROW) != std::string::npos && Timing(TrimmedLine(line), true, end))
            ++cues, last = end;
    return "WebVTT subtitles" + Cues(sample, cues, last);
}

}  // namespace qvrc
