/*
 * Cuts a text sample into lines and trims single lines, returning new strings.
 */
#include "formats/documents/text_lines.h"

namespace qvrc {

std::string TrimmedLine(const std::string& line) {
    size_t first = line.find_first_not_of(" \t\r");
    // A line of blanks alone stops here, since substr from npos would throw.
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> SampleLines(const TextSample& sample) {
    std::vector<std::string> lines;
    const std::string& text = sample.text;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos && !sample.complete) break;  // cut by the sample's end
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // Steps over the '\n', so "a\nb\n" gives two lines and no empty third.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

}  // namespace qvrc
