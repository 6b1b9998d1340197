// Radiance HDR pictures (.hdr, .pic): a text header of "NAME=value" lines
// after "#?RADIANCE" (or "#?RGBE"), an empty line, then the resolution
// line that says the picture's size and the order of its scan lines.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr size_t HEADER_LIMIT = 8 * 1024;
constexpr uint64_t SIDE_LIMIT = 1u << 24;

// "-Y 32 +X 32": two axes, each a sign, a letter and a count; Y first in
// the usual order.
bool Resolution(const std::string& line, uint64_t& width, uint64_t& height) {
    char sign1 = 0, axis1 = 0, sign2 = 0, axis2 = 0;
    unsigned long long count1 = 0, count2 = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%c%c %llu %c%c %llu%n", &sign1, &axis1, &count1, &sign2, &axis2,
                    &count2, &used) != 6 ||
        size_t(used) != line.size())
        return false;
    bool signs = (sign1 == '+' || sign1 == '-') && (sign2 == '+' || sign2 == '-');
    bool axes = (axis1 == 'Y' && axis2 == 'X') || (axis1 == 'X' && axis2 == 'Y');
    if (!signs || !axes || count1 == 0 || count2 == 0 || count1 > SIDE_LIMIT || count2 > SIDE_LIMIT)
        return false;
    width = axis1 == 'X' ? count1 : count2;
    height = axis1 == 'X' ? count2 : count1;
    return true;
}

std::string Value(const std::string& line, const char* name) {
    std::string key = std::string(name) + "=";
    return line.compare(0, key.size(), key) == 0 ? line.substr(key.size()) : "";
}

}  // namespace

// The magic line is text other files may begin with: the header must end
// in an empty line and the resolution line after it.
bool IdentifyRadiance(Reader& file, Report& report) {
    if (!file.Matches(0, "#?RADIANCE\n") && !file.Matches(0, "#?RGBE\n")) return false;
    std::vector<uint8_t> head = file.Block(0, HEADER_LIMIT);
    std::string text(head.begin(), head.end());
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
        if (lines.size() > 2 && lines[lines.size() - 2].empty()) break;  // the resolution line
    }
    uint64_t width = 0, height = 0;
    if (lines.size() < 3 || !lines[lines.size() - 2].empty() ||
        !Resolution(lines.back(), width, height))
        return false;
    std::string format, software;
    for (const std::string& line : lines) {
        if (format.empty()) format = Value(line, "FORMAT");
        if (software.empty()) software = Value(line, "SOFTWARE");
    }
    std::string kind = format == "32-bit_rle_rgbe"   ? ", RGBE"
                       : format == "32-bit_rle_xyze" ? ", XYZE"
                       : format.empty()              ? ""
                                        : ", format " + Quoted(Printable(report.texts, format, 40));
    report.Add(LineKind::Format, "Radiance HDR image, " + std::to_string(width) + " x " +
                                     std::to_string(height) + kind);
    if (!software.empty()) report.Add(LineKind::Creator, Printable(report.texts, software, 100));
    return true;
}

}  // namespace qvrc
