// Netpbm images (PBM, PGM, PPM in ASCII and raw, and PAM): size and, where
// there is one, the largest sample value.
#include <cctype>
#include <string>
#include <vector>

#include "fields/text.h"
#include "formats/media/media.h"

namespace qvrc {
namespace {

constexpr size_t HEADER_LIMIT = 1024;

struct Kind {
    char digit;
    const char* name;
    bool maxval;
};
constexpr Kind KINDS[] = {
    {'1', "PBM, ASCII", false}, {'2', "PGM, ASCII", true}, {'3', "PPM, ASCII", true},
    {'4', "PBM, raw", false},   {'5', "PGM, raw", true},   {'6', "PPM, raw", true},
};

// The next decimal number after blanks and # comments; false when none is there.
bool NextNumber(const std::string& text, size_t& at, uint64_t& value) {
    for (;;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        if (at < text.size() && text[at] == '#') {
            at = text.find('\n', at);
            if (at == std::string::npos) return false;
            continue;
        }
        break;
    }
    size_t start = at;
    value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
           at - start < 10)
        value = value * 10 + (text[at++] - '0');
    return at > start && at < text.size() && std::isspace(static_cast<unsigned char>(text[at]));
}

// "WIDTH 16\nHEIGHT 16\n...ENDHDR": the PAM header's words.
std::string PamField(const std::string& text, const std::string& key) {
    size_t at = text.find("\n" + key + " ");
    if (at == std::string::npos) return "";
    size_t start = at + key.size() + 2, end = text.find('\n', start);
    return end == std::string::npos ? "" : text.substr(start, end - start);
}

bool IdentifyPam(const std::string& text, Report& report) {
    std::string width = PamField(text, "WIDTH"), height = PamField(text, "HEIGHT");
    if (text.find("\nENDHDR\n") == std::string::npos || width.empty() || height.empty() ||
        width.find_first_not_of("0123456789") != std::string::npos ||
        height.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::string type = PamField(text, "TUPLTYPE");
    report.Add(LineKind::Format,
               "Netpbm image (PAM), " + width + " x " + height +
                   (type.empty() ? "" : ", " + Printable(report.texts, type, 20)));
    return true;
}

}  // namespace

// Two bytes of magic are weak: the width, height and largest value must
// follow as the format writes them.
bool IdentifyNetpbm(Reader& file, Report& report) {
    std::vector<uint8_t> bytes = file.Block(0, HEADER_LIMIT);
    std::string text(bytes.begin(), bytes.end());
    if (text.size() < 3 || text[0] != 'P' || !std::isspace(static_cast<unsigned char>(text[2])))
        return false;
    if (text[1] == '7') return IdentifyPam(text, report);
    for (const Kind& kind : KINDS) {
        if (text[1] != kind.digit) continue;
        size_t at = 2;
        uint64_t width = 0, height = 0, maxval = 0;
        if (!NextNumber(text, at, width) || !NextNumber(text, at, height) || width == 0 ||
            height == 0 ||
            (kind.maxval && (!NextNumber(text, at, maxval) || maxval == 0 || maxval > 65535)))
            return false;
        std::string line = std::string("Netpbm image (") + kind.name + "), " +
                           std::to_string(width) + " x " + std::to_string(height);
        if (kind.maxval) line += ", maxval " + std::to_string(maxval);
        report.Add(LineKind::Format, line);
        return true;
    }
    return false;
}

}  // namespace qvrc
