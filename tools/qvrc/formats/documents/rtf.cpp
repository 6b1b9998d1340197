// Rich Text Format documents: version, code page and the program that
// wrote them.
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/documents/documents.h"

namespace qvrc {
namespace {

constexpr size_t RTF_HEAD = 4096;  // the header groups come first

// The number behind a control word, as in "\ansicpg1252".
std::string ControlNumber(const std::string& text, const std::string& word) {
    size_t at = text.find("\\" + word);
    if (at == std::string::npos) return "";
    // The 1 is for the backslash: "\ansicpg" found at 10 puts start at 18. At most six digits are
    // taken; with none there the result is empty, as when the word is absent.
    size_t start = at + word.size() + 1, end = start;
    while (end < text.size() && end < start + 6 && text[end] >= '0' && text[end] <= '9') ++end;
    return text.substr(start, end - start);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A group's text as the bytes it stands for: "\'e9" is the byte 0xE9 of
// the document's code page.
std::string Unescaped(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        bool escape = i + 3 < text.size() && text.compare(i, 2, "\\'") == 0;
        int high = escape ? HexDigit(text[i + 2]) : -1;
        int low = high >= 0 ? HexDigit(text[i + 3]) : -1;
        if (low < 0) {
            bytes += text[i];
            continue;
        }
        bytes += static_cast<char>(high << 4 | low);
        i += 3;
    }
    return bytes;
}

}  // namespace

bool IdentifyRtf(Reader& file, Report& report) {
    if (!file.Matches(0, "{\\rtf")) return false;
    std::vector<uint8_t> head = file.Block(0, RTF_HEAD);
    std::string text(head.begin(), head.end());
    std::string version = ControlNumber(text, "rtf"), codePage = ControlNumber(text, "ansicpg");
    std::string line = "Rich Text Format document";
    if (!version.empty()) line += ", version " + version;
    if (!codePage.empty()) line += ", code page " + codePage;
    report.Add(LineKind::Format, line);
    size_t generator = text.find("{\\*\\generator ");
    if (generator != std::string::npos) {
        size_t start = generator + 14, end = text.find_first_of(";}", start);
        if (end != std::string::npos)
            report.Add(LineKind::Generator,
                       Quoted(FileText(
                           report.texts, Unescaped(text.substr(start, end - start)),
                           codePage == "1252" ? TextCoding::Windows1252 : TextCoding::Ascii, 60)));
    }
    if (file.Size() <= RTF_HEAD && text.find_last_of('}') == std::string::npos)
        report.Problem("RTF document has no closing brace (truncated?)");
    return true;
}

}  // namespace qvrc
