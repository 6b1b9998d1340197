#include "formats/pe/pe_manifest.h"

#include <cstring>

namespace qvrc {
namespace {

constexpr size_t npos = std::string::npos;

// Markup that holds no elements, each from its opening to its closing text.
struct Skipped {
    const char* open;
    const char* close;
};
constexpr Skipped SKIPPED[] = {
    {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}, {"</", ">"}};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t SkipBlanks(const std::string& text, size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

// A name: up to a blank, '=', '/' or '>'.
std::string NameAt(const std::string& text, size_t& at) {
    size_t start = at;
    while (at < text.size() && !IsBlank(text[at]) && !std::strchr("=/>", text[at])) ++at;
    return text.substr(start, at - start);
}

std::string LocalName(const std::string& name) {
    size_t colon = name.rfind(':');
    return colon == npos ? name : name.substr(colon + 1);
}

// The attributes of the start tag whose name ends at `at`: the value of
// `wanted` (unprefixed) when it is there; `at` is left after the tag.
std::string AttributeOf(const std::string& text, size_t& at, const std::string& wanted) {
    std::string found;
    for (;;) {
        at = SkipBlanks(text, at);
        if (at >= text.size() || text[at] == '>' || text[at] == '/') break;
        std::string name = NameAt(text, at);
        at = SkipBlanks(text, at);
        if (name.empty() || at >= text.size() || text[at] != '=') break;  // not well-formed
        at = SkipBlanks(text, at + 1);
        if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) break;
        size_t end = text.find(text[at], at + 1);
        if (end == npos) break;
        if (name == wanted && found.empty()) found = text.substr(at + 1, end - at - 1);
        at = end + 1;
    }
    size_t close = text.find('>', at);
    at = close == npos ? text.size() : close + 1;
    return found;
}

}  // namespace

std::string RequestedExecutionLevel(const std::string& manifest) {
    for (size_t at = manifest.find('<'); at != npos; at = manifest.find('<', at)) {
        bool skipped = false;
        for (const Skipped& s : SKIPPED) {
            if (manifest.compare(at, std::strlen(s.open), s.open) != 0) continue;
            size_t end = manifest.find(s.close, at + std::strlen(s.open));
            if (end == npos) return "";
            at = end + std::strlen(s.close);
            skipped = true;
            break;
        }
        if (skipped) continue;
        ++at;
        std::string element = LocalName(NameAt(manifest, at));
        std::string level = AttributeOf(manifest, at, "level");
        if (element == "requestedExecutionLevel") return level;
    }
    return "";
}

}  // namespace qvrc
