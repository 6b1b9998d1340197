// GEDCOM genealogy data: lines of "LEVEL [@ID@] TAG [VALUE]" that begin
// with the header record "0 HEAD"; every line of the sample so shaped is
// the second sign. Version, character set and source from the header;
// individuals and families counted when the whole file is read.
#include <cctype>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/documents/documents.h"
#include "formats/documents/text_lines.h"

namespace qvrc {
namespace {

constexpr size_t VALUE_LIMIT = 40;
// Levels go up to 99; a third digit stands where Parse needs a space, so the line is refused.
constexpr size_t MAX_LEVEL_DIGITS = 2;

struct GedcomLine {
    int level = 0;
    std::string id, tag, value;
};

// Adds digits to line.level as it finds it, so the caller must pass a fresh GedcomLine. "0 @I1@
// INDI" gives level 0, id "@I1@", tag "INDI" and an empty value.
bool Parse(const std::string& raw, GedcomLine& line) {
    std::string text = TrimmedLine(raw);
    size_t at = 0;
    while (at < text.size() && at < MAX_LEVEL_DIGITS &&
           std::isdigit(static_cast<unsigned char>(text[at])))
        line.level = line.level * 10 + (text[at++] - '0');
    if (at == 0 || at >= text.size() || text[at] != ' ') return false;
    size_t start = at + 1, end = text.find(' ', start);
    std::string word =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An ID needs something between its signs: "@@" is taken as the tag instead and fails the
    // character check below.
    if (word.size() > 2 && word.front() == '@' && word.back() == '@') {
        line.id = word;
        if (end == std::string::npos) return false;
        start = end + 1, end = text.find(' ', start);
        word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    if (word.empty()) return false;
    for (char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    line.tag = word;
    // Everything after the space that ends the tag is kept, further spaces included.
    line.value = end == std::string::npos ? "" : text.substr(end + 1);
    return true;
}

std::vector<std::string> Lines(const TextSample& sample) {
    // Blank lines at the end must go, since Parse refuses them and one refused line makes
    // GedcomName give up. Blank lines between records still do that.
    std::vector<std::string> lines = SampleLines(sample);
    while (!lines.empty() && TrimmedLine(lines.back()).empty()) lines.pop_back();
    return lines;
}

}  // namespace

// Touches the report only after every line has parsed, so returning an empty name leaves nothing
// behind.
std::string GedcomName(const TextSample& sample, Report& report, TextName&) {
    if (sample.text.compare(0, 6, "0 HEAD") != 0) return "";
    std::vector<std::string> lines = Lines(sample);
    std::string version, characters, source, parent;
    size_t individuals = 0, families = 0;
    // Declared outside the loop because the last line is needed afterwards for the trailer check.
    GedcomLine line;
    for (const std::string& raw : lines) {
        line = GedcomLine();
        if (!Parse(raw, line)) return "";
        // Remembers the latest level 1 tag, so that a level 2 VERS counts only under GEDC. After
        // "1 SOUR", a "2 VERS" line is passed over.
        if (line.level == 1) parent = line.tag;
        if (line.level == 1 && line.tag == "CHAR") characters = line.value;
        // The first source is kept, as the tag may return at level 1 in later records.
        if (line.level == 1 && line.tag == "SOUR" && source.empty()) source = line.value;
        if (line.level == 2 && parent == "GEDC" && line.tag == "VERS") version = line.value;
        individuals += line.level == 0 && line.tag == "INDI";
        families += line.level == 0 && line.tag == "FAM";
    }
    // 8-bit text that says "ANSI" is in windows-1252, as the standard's 5.5.1 has it.
    TextCoding coding = sample.coding == TextCoding::Ascii && characters == "ANSI"
                            ? TextCoding::Windows1252
                            : sample.coding;
    std::string name = "GEDCOM genealogy data";
    if (!version.empty()) name += ", version " + Printable(report.texts, version, VALUE_LIMIT);
    if (!characters.empty())
        name += ", character set " + Printable(report.texts, characters, VALUE_LIMIT);
    // A partial sample would give counts that are too low and would normally lack the trailer, so
    // both wait for the whole file.
    if (sample.complete) {
        name += ", " + Plural(individuals, "individual") + ", " + Plural(families, "family");
        if (line.level != 0 || line.tag != "TRLR")
            report.Problem("GEDCOM data ends without its trailer record (truncated?)");
    }
    if (!source.empty())
        report.Add(LineKind::Source, Quoted(FileText(report.texts, source, coding, VALUE_LIMIT)));
    return name;
}

}  // namespace qvrc
