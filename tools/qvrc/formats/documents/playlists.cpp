// Playlists as text: extended M3U, "#EXTM3U" first, entries of an #EXTINF
// line and a path or URL; HTTP Live Streaming (RFC 8216) when #EXT-X- tags
// are there: a media playlist of segments, or a master playlist of
// variant streams.
#include <cstdlib>
#include <string>
#include <vector>

#include "fields/text.h"
#include "formats/documents/documents.h"
#include "formats/documents/text_lines.h"

namespace qvrc {
namespace {

constexpr char EXTENDED_M3U[] = "#EXTM3U";

bool StartsWith(const std::string& line, const char* word) {
    return line.compare(0, std::string(word).size(), word) == 0;
}

}  // namespace

std::string PlaylistTextName(const TextSample& sample, Report& report, TextName&) {
    std::vector<std::string> lines = SampleLines(sample);
    if (lines.empty() || TrimmedLine(lines[0]) != EXTENDED_M3U) return "";
    size_t entries = 0, variants = 0;
    bool hls = false;
    std::string version;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = TrimmedLine(lines[i]);
        if (line.empty()) continue;
        if (line[0] != '#') {
            ++entries;
            continue;
        }
        hls |= StartsWith(line, "#EXT-X-");
        variants += StartsWith(line, "#EXT-X-STREAM-INF:");
        if (StartsWith(line, "#EXT-X-VERSION:")) version = line.substr(15);
    }
    if (!hls) return "M3U playlist" + (sample.complete ? ", " + Plural(entries, "entry") : "");
    std::string name = variants ? "HLS master playlist (M3U8)" : "HLS media playlist (M3U8)";
    if (!version.empty()) name += ", version " + Printable(report.texts, version, 8);
    if (sample.complete)
        name += ", " + (variants ? Plural(variants, "variant stream") : Plural(entries, "segment"));
    return name;
}

}  // namespace qvrc
