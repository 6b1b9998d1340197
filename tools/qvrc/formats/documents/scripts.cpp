// Scripts whose #! line is followed by binary data: an interpreter that
// reads its own file's tail (self-extracting shell archives such as
// Makeself's, a shell line that unpacks the bytes after it). The #! line
// must name an interpreter by its absolute path and end within the first
// 128 bytes; the text up to the first byte that no text holds is the
// script.
#include <algorithm>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/unicode.h"
#include "formats/documents/documents.h"
#include "formats/documents/scripts.h"
#include "read/byte_search.h"

namespace qvrc {
namespace {

constexpr size_t LINE_LIMIT = 128;  // where a #! line must end, as kernels read it
constexpr size_t SCRIPT_SAMPLE = 64 * 1024;
constexpr char MAKESELF_MARK[] = "# This script was generated using Makeself ";
constexpr size_t VALUE_LIMIT = 40;
// Binary data, not a stray control character in a script's text: of the
// bytes from the first that no text holds, two at least and one in sixteen
// are such (compressed data has one in ten).
constexpr size_t BINARY_WINDOW = 256;
constexpr size_t BINARY_SHARE = 16;
constexpr size_t BINARY_LEAST = 2;

bool IsTextByte(uint8_t c) {
    return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x1B;
}

// "#!", blanks, then "/": an interpreter's path, printable, its line ended.
bool HasInterpreterLine(const std::vector<uint8_t>& bytes) {
    size_t at = 2;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
    if (at >= bytes.size() || bytes[at] != '/') return false;
    for (; at < bytes.size() && at < LINE_LIMIT; ++at) {
        if (bytes[at] == '\n') return true;
        if ((bytes[at] < 0x20 && bytes[at] != '\t' && bytes[at] != '\r') || bytes[at] >= 0x7F)
            return false;
    }
    return false;
}

// The value of the shell assignment `name="value"` at a line's start.
std::string Assigned(const std::string& script, const std::string& name) {
    size_t at = script.find("\n" + name + "=\"");
    if (at == std::string::npos) return "";
    size_t start = at + name.size() + 3, end = script.find_first_of("\"\n", start);
    return end == std::string::npos || script[end] != '"' ? "" : script.substr(start, end - start);
}

// "Makeself 2.4.5" from the line its header script starts with.
std::string Makeself(TextPolicy texts, const std::string& script) {
    size_t at = script.find(MAKESELF_MARK);
    if (at == std::string::npos || script.find('\n') > at) return "";
    size_t start = at + sizeof MAKESELF_MARK - 1, end = script.find('\n', start);
    return "Makeself " + Printable(texts, Trimmed(script.substr(start, end - start)), 16);
}

}  // namespace

std::string Interpreter(TextPolicy texts, const std::vector<uint8_t>& bytes) {
    std::string line;
    for (size_t i = 2;
         i < bytes.size() && i < LINE_LIMIT + 2 && bytes[i] != '\n' && bytes[i] != '\r'; ++i)
        line += static_cast<char>(bytes[i]);
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = line.find_first_of(" \t", at);
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    if (words.empty()) return "";
    std::string program = words[0].substr(words[0].find_last_of('/') + 1);
    if (program == "env" && words.size() > 1) program = words[1];
    return Printable(texts, program, 40);
}

bool IdentifyScriptWithData(Reader& file, Report& report) {
    if (!file.Matches(0, "#!")) return false;
    std::vector<uint8_t> sample = file.Block(0, SCRIPT_SAMPLE);
    if (!HasInterpreterLine(sample)) return false;
    size_t end = 0;
    while (end < sample.size() && IsTextByte(sample[end])) ++end;
    if (end == sample.size()) return false;  // text throughout: the text recogniser's
    size_t window = std::min(BINARY_WINDOW, sample.size() - end), binary = 0;
    for (size_t i = end; i < end + window; ++i) binary += !IsTextByte(sample[i]);
    if (binary < BINARY_LEAST || binary * BINARY_SHARE < window) return false;
    std::string script(sample.begin(), sample.begin() + end);
    std::string interpreter = Interpreter(report.texts, sample);
    bool ascii = true;
    for (char c : script) ascii &= static_cast<unsigned char>(c) < 0x80;
    std::string kind = ascii ? "ASCII text" : IsUtf8(script) ? "UTF-8 text" : "8-bit text";
    std::string line = "script for " + interpreter + ", " + kind +
                       " then binary data from offset " + std::to_string(end);
    std::string maker = Makeself(report.texts, script);
    if (!maker.empty()) {
        line = "self-extracting archive (" + maker + "), " + line;
        std::string label = Assigned(script, "label");
        if (!label.empty())
            report.Add(LineKind::Title,
                       Quoted(FileText(report.texts, label, Utf8OrAscii(label), VALUE_LIMIT)));
    }
    report.Add(LineKind::Format, line);
    return true;
}

}  // namespace qvrc
