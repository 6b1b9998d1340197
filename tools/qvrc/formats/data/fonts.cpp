// Fonts: TrueType and OpenType (and their collections), WOFF and WOFF2, and
// Type 1 (PFB and PFA); the family and style from the naming table.
#include <string>
#include <vector>

#include "report/fields.h"
#include "formats/formats.h"

namespace qvrc {
namespace {

// The sfnt offset table and its table records; everything is big-endian.
constexpr uint32_t SFNT_TRUETYPE = 0x00010000;
constexpr uint64_t SFNT_TABLE_COUNT = 4, SFNT_SEARCH_RANGE = 6, SFNT_RECORDS = 12, SFNT_RECORD_SIZE = 16;
constexpr uint64_t RECORD_TAG = 0, RECORD_OFFSET = 8, RECORD_LENGTH = 12;
constexpr uint16_t SFNT_TABLE_LIMIT = 200;

// The naming table: a header, then records pointing into its string storage.
constexpr uint64_t NAME_COUNT = 2, NAME_STORAGE = 4, NAME_RECORDS = 6, NAME_RECORD_SIZE = 12;
constexpr uint64_t NAME_PLATFORM = 0, NAME_LANGUAGE = 4, NAME_ID = 6, NAME_LENGTH = 8, NAME_OFFSET = 10;
constexpr uint16_t PLATFORM_UNICODE = 0, PLATFORM_MACINTOSH = 1, PLATFORM_WINDOWS = 3;
constexpr uint16_t LANGUAGE_ENGLISH_US = 0x409;
constexpr uint16_t NAME_FAMILY = 1, NAME_STYLE = 2, NAME_VERSION = 5;

// A collection: "ttcf", its version, the number of fonts and their offsets.
constexpr uint64_t TTC_COUNT = 8, TTC_OFFSETS = 12;
constexpr uint32_t TTC_FONT_LIMIT = 10000;

// WOFF and WOFF2 headers.
constexpr uint64_t WOFF_FLAVOR = 4, WOFF_LENGTH = 8, WOFF_TABLE_COUNT = 12, WOFF_SFNT_SIZE = 16;
constexpr uint64_t WOFF_HEADER_SIZE = 44, WOFF2_HEADER_SIZE = 48;
constexpr uint64_t WOFF_DIRECTORY_ENTRY = 20, WOFF_ENTRY_OFFSET = 4, WOFF_ENTRY_COMPRESSED = 8,
                   WOFF_ENTRY_LENGTH = 12;

// Type 1: PFB segments start with 0x80 and a type; the clear text comes first.
constexpr uint8_t PFB_MARKER = 0x80, PFB_TEXT = 1;
constexpr uint64_t PFB_SEGMENT_HEADER = 6;
constexpr size_t TYPE1_TEXT_LIMIT = 4096;

std::string Flavor(uint32_t version) {
    if (version == SFNT_TRUETYPE || version == 0x74727565) return "TrueType";  // 'true'
    if (version == 0x4F54544F) return "OpenType (CFF outlines)";               // 'OTTO'
    if (version == 0x74797031) return "TrueType-wrapped Type 1";               // 'typ1'
    return "";
}

struct TableRecord {
    uint64_t offset = 0, length = 0;
    bool found = false;
};

TableRecord FindTable(Reader& file, uint64_t font, uint16_t tables, const char* tag) {
    for (uint16_t i = 0; i < tables; ++i) {
        uint64_t at = font + SFNT_RECORDS + uint64_t(i) * SFNT_RECORD_SIZE;
        if (file.Matches(at + RECORD_TAG, tag, 4))
            return {file.U32(at + RECORD_OFFSET, true), file.U32(at + RECORD_LENGTH, true), true};
    }
    return {};
}

// The best-suited string of one name id: Windows US English first, any
// Unicode next, Macintosh Roman last.
std::string NameString(Reader& file, uint64_t table, uint64_t length, uint16_t id) {
    uint16_t count = file.U16(table + NAME_COUNT, true);
    uint64_t storage = table + file.U16(table + NAME_STORAGE, true);
    std::string best;
    int bestScore = 0;
    for (uint16_t i = 0; i < count && NAME_RECORDS + uint64_t(i + 1) * NAME_RECORD_SIZE <= length; ++i) {
        uint64_t at = table + NAME_RECORDS + uint64_t(i) * NAME_RECORD_SIZE;
        if (file.U16(at + NAME_ID, true) != id) continue;
        uint16_t platform = file.U16(at + NAME_PLATFORM, true), language = file.U16(at + NAME_LANGUAGE, true);
        int score = platform == PLATFORM_WINDOWS ? (language == LANGUAGE_ENGLISH_US ? 4 : 3)
                    : platform == PLATFORM_UNICODE ? 2 : platform == PLATFORM_MACINTOSH ? 1 : 0;
        if (score <= bestScore) continue;
        uint64_t text = storage + file.U16(at + NAME_OFFSET, true);
        uint16_t bytes = file.U16(at + NAME_LENGTH, true);
        if (!file.Has(text, bytes)) continue;
        best = platform == PLATFORM_MACINTOSH ? FieldText(file, text, bytes, 60)
                                              : Utf16Text(file, text, bytes, true, 60);
        bestScore = score;
    }
    return best;
}

// "family "X", style "Y"" of the font whose offset table is at `font`.
void ReportNames(Reader& file, uint64_t font, uint16_t tables, std::string& line, Report& report) {
    TableRecord name = FindTable(file, font, tables, "name");
    if (!name.found) return;
    if (!file.Has(name.offset, name.length)) {
        report.Problem("naming table extends past the end of the file");
        return;
    }
    std::string family = NameString(file, name.offset, name.length, NAME_FAMILY);
    std::string style = NameString(file, name.offset, name.length, NAME_STYLE);
    if (!family.empty()) line += ", family " + Quoted(family);
    if (!style.empty()) line += ", style " + Quoted(style);
    std::string version = NameString(file, name.offset, name.length, NAME_VERSION);
    if (!version.empty()) report.Add(LineKind::Detail, "font version: " + Quoted(version));
}

// The offset table of one font, checked enough that four bytes of version
// do not name a font on their own.
bool PlausibleSfnt(Reader& file, uint64_t font, uint16_t& tables) {
    tables = file.U16(font + SFNT_TABLE_COUNT, true);
    if (tables == 0 || tables > SFNT_TABLE_LIMIT || !file.Has(font + SFNT_RECORDS, SFNT_RECORD_SIZE))
        return false;
    for (uint64_t i = 0; i < 4; ++i) {
        uint8_t c = file.U8(font + SFNT_RECORDS + i);
        if (c < 0x20 || c >= 0x7F) return false;
    }
    uint32_t power = 1;
    while (power * 2 <= tables) power *= 2;
    return file.U16(font + SFNT_SEARCH_RANGE, true) == power * SFNT_RECORD_SIZE ||
           FindTable(file, font, tables, "head").found || FindTable(file, font, tables, "name").found;
}

bool IdentifySfnt(Reader& file, Report& report) {
    std::string flavor = Flavor(file.U32(0, true));
    uint16_t tables = 0;
    if (flavor.empty() || !PlausibleSfnt(file, 0, tables)) return false;
    std::string line = flavor + " font";
    std::vector<std::string> details;
    if (!file.Has(SFNT_RECORDS, uint64_t(tables) * SFNT_RECORD_SIZE)) {
        report.Problem("table directory truncated");
        tables = static_cast<uint16_t>((file.Size() - SFNT_RECORDS) / SFNT_RECORD_SIZE);
    }
    Report names;
    ReportNames(file, 0, tables, line, names);
    report.Add(LineKind::Format, line + ", " + Plural(tables, "table"));
    for (const Line& detail : names.lines) report.Add(LineKind::Detail, detail.text);
    for (const std::string& problem : names.problems) report.Problem(problem);
    return true;
}

bool IdentifyCollection(Reader& file, Report& report) {
    if (!file.Matches(0, "ttcf", 4)) return false;
    uint32_t fonts = file.U32(TTC_COUNT, true);
    if (fonts == 0 || fonts > TTC_FONT_LIMIT) return false;
    std::string line = "TrueType font collection";
    if (file.Holds(TTC_OFFSETS, fonts, 4)) line += ", " + Plural(fonts, "font");  // each its offset
    else report.Problem("font count " + std::to_string(fonts) + " does not fit the file");
    uint64_t first = file.U32(TTC_OFFSETS, true);
    uint16_t tables = 0;
    Report names;
    std::string firstLine;
    if (PlausibleSfnt(file, first, tables)) ReportNames(file, first, tables, firstLine, names);
    else report.Problem("first font of the collection is missing or damaged");
    report.Add(LineKind::Format, line);
    if (!firstLine.empty()) report.Add(LineKind::Detail, "first font:" + firstLine.substr(1));
    for (const std::string& problem : names.problems) report.Problem(problem);
    return true;
}

// WOFF stores each table zlib-compressed unless that does not pay; the
// naming table is read only when stored plainly.
void ReportWoffNames(Reader& file, uint16_t tables, std::string& line, Report& report) {
    for (uint16_t i = 0; i < tables; ++i) {
        uint64_t at = WOFF_HEADER_SIZE + uint64_t(i) * WOFF_DIRECTORY_ENTRY;
        if (!file.Has(at, WOFF_DIRECTORY_ENTRY)) {
            report.Problem("WOFF table directory truncated");
            return;
        }
        if (!file.Matches(at, "name", 4)) continue;
        uint64_t offset = file.U32(at + WOFF_ENTRY_OFFSET, true), length = file.U32(at + WOFF_ENTRY_LENGTH, true);
        if (file.U32(at + WOFF_ENTRY_COMPRESSED, true) != length || !file.Has(offset, length)) return;
        std::string family = NameString(file, offset, length, NAME_FAMILY);
        std::string style = NameString(file, offset, length, NAME_STYLE);
        if (!family.empty()) line += ", family " + Quoted(family);
        if (!style.empty()) line += ", style " + Quoted(style);
        return;
    }
}

bool IdentifyWoff(Reader& file, Report& report) {
    bool woff2 = file.Matches(0, "wOF2", 4);
    if (!woff2 && !file.Matches(0, "wOFF", 4)) return false;
    std::string line = std::string(woff2 ? "WOFF2" : "WOFF") + " web font";
    if (!file.Has(0, woff2 ? WOFF2_HEADER_SIZE : WOFF_HEADER_SIZE)) {
        report.Add(LineKind::Format, line);
        report.Problem("WOFF header truncated");
        return true;
    }
    std::string flavor = Flavor(file.U32(WOFF_FLAVOR, true));
    if (!flavor.empty()) line += " (" + flavor + ")";
    uint16_t tables = file.U16(WOFF_TABLE_COUNT, true);
    // A table needs its directory entry: twenty bytes in WOFF, a byte at least in WOFF2.
    uint64_t header = woff2 ? WOFF2_HEADER_SIZE : WOFF_HEADER_SIZE;
    if (!file.Holds(header, tables, woff2 ? 1 : WOFF_DIRECTORY_ENTRY)) {
        report.Problem("WOFF table count " + std::to_string(tables) + " does not fit the file");
        tables = 0;
    } else {
        if (!woff2) ReportWoffNames(file, tables, line, report);
        line += ", " + Plural(tables, "table");
    }
    line += ", " + SizeText(file.U32(WOFF_SFNT_SIZE, true)) + " unpacked";
    report.Add(LineKind::Format, line);
    if (file.U32(WOFF_LENGTH, true) > file.Size()) report.Problem("font is shorter than its stated length (truncated?)");
    return true;
}

// "/Key (value)" in a Type 1 font's clear text.
std::string Type1Entry(const std::string& text, const std::string& key) {
    size_t at = text.find("/" + key);
    if (at == std::string::npos) return "";
    size_t open = text.find('(', at), close = text.find(')', open);
    if (open == std::string::npos || close == std::string::npos || open > at + key.size() + 3) return "";
    return Printable(text.substr(open + 1, close - open - 1), 50);
}

bool IdentifyType1(Reader& file, Report& report) {
    bool pfb = file.U8(0) == PFB_MARKER && file.U8(1) == PFB_TEXT;
    uint64_t start = pfb ? PFB_SEGMENT_HEADER : 0;
    if (!file.Matches(start, "%!PS-AdobeFont-1", 16) && !file.Matches(start, "%!FontType1", 11)) return false;
    std::vector<uint8_t> bytes = file.Block(start, TYPE1_TEXT_LIMIT);
    std::string text(bytes.begin(), bytes.end());
    std::string line = std::string("Type 1 font (") + (pfb ? "PFB, binary" : "PFA, text") + ")";
    std::string family = Type1Entry(text, "FamilyName"), weight = Type1Entry(text, "Weight");
    if (!family.empty()) line += ", family " + Quoted(family);
    if (!weight.empty()) line += ", weight " + Quoted(weight);
    report.Add(LineKind::Format, line);
    if (pfb && file.U32(2) > file.Size()) report.Problem("PFB segment extends past the end of the file");
    if (text.find("eexec") == std::string::npos && file.Size() > TYPE1_TEXT_LIMIT + start)
        return true;
    if (text.find("eexec") == std::string::npos) report.Problem("no encrypted part (truncated?)");
    return true;
}

}  // namespace

bool IdentifyFont(Reader& file, Report& report) {
    return IdentifyCollection(file, report) || IdentifyWoff(file, report) || IdentifyType1(file, report) ||
           IdentifySfnt(file, report);
}

}  // namespace qvrc
