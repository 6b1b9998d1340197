// Fonts: TrueType and OpenType (and their collections), WOFF and WOFF2, and
// Type 1 (PFB and PFA); the family and style from the naming table.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/data/data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The sfnt offset table and its table records; everything is big-endian.
constexpr uint32_t SFNT_TRUETYPE = 0x00010000;
struct SfntOffsetTable {
    Be32 version;
    Be16 tables, searchRange, entrySelector, rangeShift;
};
struct SfntTableRecord {
    char tag[4];
    Be32 checksum, offset, length;
};
// Table records are found by stepping sizeof from the end of the offset table, so both sizes must
// match the file's layout.
static_assert(sizeof(SfntOffsetTable) == 12 && sizeof(SfntTableRecord) == 16);
constexpr uint16_t SFNT_TABLE_LIMIT = 200;

// The naming table: a header, then records pointing into its string storage.
struct NameHeader {
    // The storage offset counts from the start of the naming table, and each record's string
    // offset counts from that storage.
    Be16 format, count, storage;
};
struct NameRecord {
    Be16 platform, encoding, language, id, length, offset;
};
static_assert(sizeof(NameHeader) == 6 && sizeof(NameRecord) == 12);
constexpr uint16_t PLATFORM_UNICODE = 0, PLATFORM_MACINTOSH = 1, PLATFORM_WINDOWS = 3;
constexpr uint16_t LANGUAGE_ENGLISH_US = 0x409;
constexpr uint16_t NAME_FAMILY = 1, NAME_STYLE = 2, NAME_VERSION = 5;

// A collection: "ttcf", its version, the number of fonts and their offsets.
struct CollectionHeader {
    char tag[4];
    Be32 version, fonts, firstOffset;
};
static_assert(offsetof(CollectionHeader, firstOffset) == 12);
constexpr uint32_t TTC_FONT_LIMIT = 10000;

// WOFF and WOFF2 headers share their first fields.
struct WoffHeader {
    char signature[4];
    Be32 flavor, length;
    Be16 tables, reserved;
    Be32 sfntSize;
};
static_assert(offsetof(WoffHeader, tables) == 12 && offsetof(WoffHeader, sfntSize) == 16);
// These are the full header sizes, after which the table directory starts. WoffHeader covers only
// the first 20 bytes, so its sizeof must not be used to find the directory.
constexpr uint64_t WOFF_HEADER_SIZE = 44, WOFF2_HEADER_SIZE = 48;
struct WoffTableEntry {
    char tag[4];
    Be32 offset, compressedLength, length, checksum;
};
static_assert(sizeof(WoffTableEntry) == 20);

// Type 1: PFB segments start with 0x80 and a type; the clear text comes first.
struct PfbSegment {
    uint8_t marker, type;
    Le32 length;
};
static_assert(sizeof(PfbSegment) == 6);
constexpr uint8_t PFB_MARKER = 0x80, PFB_TEXT = 1;
constexpr size_t TYPE1_TEXT_LIMIT = 4096;

// An empty result means an unknown version: IdentifySfnt then turns the file down, while
// IdentifyWoff only leaves the flavor out.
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

// The records are searched one after another, so a directory that is not sorted by tag works too,
// and the first match wins. The offset returned counts from the start of the file, not from
// `font`, which matters for fonts in a collection.
TableRecord FindTable(Reader& file, uint64_t font, uint16_t tables, const char* tag) {
    for (uint16_t i = 0; i < tables; ++i) {
        SfntTableRecord record;
        uint64_t at = font + sizeof(SfntOffsetTable) + uint64_t(i) * sizeof record;
        if (file.Matches(at, tag, sizeof record.tag)) {
            file.ReadZeroFilled(at, record);
            return {record.offset.Value(), record.length.Value(), true};
        }
    }
    return {};
}

// The best-suited string of one name id: Windows US English first, any
// Unicode next, Macintosh Roman last.
std::string NameString(TextPolicy texts, Reader& file, uint64_t table, uint64_t length,
                       uint16_t id) {
    NameHeader header;
    file.ReadZeroFilled(table, header);
    uint16_t count = header.count.Value();
    uint64_t storage = table + header.storage.Value();
    std::string best;
    int bestScore = 0;
    // The count is not enough to go by: a record is read only if it ends inside the table. A
    // length of 30 has room for 6 + 2 * 12, so two records, whatever the count says.
    for (uint16_t i = 0;
         i < count && sizeof header + uint64_t(i + 1) * sizeof(NameRecord) <= length; ++i) {
        NameRecord record;
        file.ReadZeroFilled(table + sizeof header + uint64_t(i) * sizeof record, record);
        if (record.id.Value() != id) continue;
        uint16_t platform = record.platform.Value(), language = record.language.Value();
        // Windows scores 4 in US English and 3 in other languages, Unicode 2, Macintosh 1. Any
        // other platform scores 0 and can never beat the starting score.
        int score = platform == PLATFORM_WINDOWS     ? (language == LANGUAGE_ENGLISH_US ? 4 : 3)
                    : platform == PLATFORM_UNICODE   ? 2
                    : platform == PLATFORM_MACINTOSH ? 1
                                                     : 0;
        // Among equal scores the first record stays, as a later one must be strictly better.
        if (score <= bestScore) continue;
        uint64_t text = storage + record.offset.Value();
        uint16_t bytes = record.length.Value();
        // A string outside the file is skipped before the score is raised, so a lower-ranked name
        // can still be used.
        if (!file.Has(text, bytes)) continue;
        // Macintosh strings are read as single bytes, the others as big-endian UTF-16.
        best = platform == PLATFORM_MACINTOSH ? FieldText(texts, file, text, bytes, 60)
                                              : Utf16Text(texts, file, text, bytes, true, 60);
        bestScore = score;
    }
    return best;
}

// "family "X", style "Y"" of the font whose offset table is at `font`.
void ReportNames(Reader& file, uint64_t font, uint16_t tables, std::string& line, Report& report) {
    // The family and style are appended to the caller's line, but the version and any problem go
    // into the report. Callers that add their line afterwards pass a separate report to keep the
    // order right. A font without a naming table is passed over silently.
    TableRecord name = FindTable(file, font, tables, "name");
    if (!name.found) return;
    if (!file.Has(name.offset, name.length)) {
        report.Problem("naming table extends past the end of the file");
        return;
    }
    std::string family = NameString(report.texts, file, name.offset, name.length, NAME_FAMILY);
    std::string style = NameString(report.texts, file, name.offset, name.length, NAME_STYLE);
    if (!family.empty()) line += ", family " + Quoted(family);
    if (!style.empty()) line += ", style " + Quoted(style);
    std::string version = NameString(report.texts, file, name.offset, name.length, NAME_VERSION);
    if (!version.empty()) report.Add(LineKind::FontVersion, Quoted(version));
}

// The offset table of one font, checked enough that four bytes of version
// do not name a font on their own.
bool PlausibleSfnt(Reader& file, uint64_t font, uint16_t& tables) {
    // The table count is handed back through `tables`, and is set even when the result is false.
    SfntOffsetTable offsets;
    SfntTableRecord first;
    file.ReadZeroFilled(font, offsets);
    tables = offsets.tables.Value();
    if (tables == 0 || tables > SFNT_TABLE_LIMIT || !file.Read(font + sizeof offsets, first))
        return false;
    // The space is allowed, since short tags such as "cvt " are padded with it.
    for (char c : first.tag)
        if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) >= 0x7F) return false;
    // The search range should be 16 times the largest power of two not above the table count: 17
    // tables give 16 * 16 = 256. A font with another value still passes if it has a "head" or
    // "name" table.
    uint32_t power = 1;
    while (power * 2 <= tables) power *= 2;
    return offsets.searchRange.Value() == power * sizeof first ||
           FindTable(file, font, tables, "head").found ||
           FindTable(file, font, tables, "name").found;
}

bool IdentifySfnt(Reader& file, Report& report) {
    SfntOffsetTable offsets;
    file.ReadZeroFilled(0, offsets);
    std::string flavor = Flavor(offsets.version.Value());
    uint16_t tables = 0;
    if (flavor.empty() || !PlausibleSfnt(file, 0, tables)) return false;
    std::string line = flavor + " font";
    if (!file.Has(sizeof offsets, uint64_t(tables) * sizeof(SfntTableRecord))) {
        report.Problem("table directory truncated");
        // Counts only the whole records present: a file of 60 bytes has (60 - 12) / 16 = 3.
        // PlausibleSfnt has read the first record, so the file holds at least 28 bytes and the
        // subtraction cannot go below zero.
        tables = static_cast<uint16_t>((file.Size() - sizeof offsets) / sizeof(SfntTableRecord));
    }
    // ReportNames may add a version line before the format line is complete. Collecting it apart
    // lets the format line go first.
    Report names(report.texts);
    ReportNames(file, 0, tables, line, names);
    report.Add(LineKind::Format, line + ", " + Plural(tables, "table"));
    report.Append(names);
    return true;
}

bool IdentifyCollection(Reader& file, Report& report) {
    if (!file.Matches(0, "ttcf")) return false;
    CollectionHeader header;
    file.ReadZeroFilled(0, header);
    uint32_t fonts = header.fonts.Value();
    // The four-byte tag is weak evidence on its own, so a count out of range turns the file down.
    // A count in range that the file has no room for is only a problem, reported below.
    if (fonts == 0 || fonts > TTC_FONT_LIMIT) return false;
    std::string line = "TrueType font collection";
    if (file.Holds(offsetof(CollectionHeader, firstOffset), fonts, 4))  // each its offset
        line += ", " + Plural(fonts, "font");
    else
        report.Problem("font count " + std::to_string(fonts) + " does not fit the file");
    uint64_t first = header.firstOffset.Value();
    uint16_t tables = 0;
    // Only the problems gathered here are passed on at the end; a version line for the first font
    // is dropped.
    Report names(report.texts);
    std::string firstLine;
    if (PlausibleSfnt(file, first, tables))
        ReportNames(file, first, tables, firstLine, names);
    else
        report.Problem("first font of the collection is missing or damaged");
    report.Add(LineKind::Format, line);
    // ReportNames puts ", " before each part it appends, so a line that is not empty has at least
    // those two characters to cut.
    if (!firstLine.empty()) report.Add(LineKind::FirstFont, firstLine.substr(2));  // after ", "
    for (const std::string& problem : names.problems) report.Problem(problem);
    return true;
}

// WOFF stores each table zlib-compressed unless that does not pay; the
// naming table is read only when stored plainly.
void ReportWoffNames(Reader& file, uint16_t tables, std::string& line, Report& report) {
    for (uint16_t i = 0; i < tables; ++i) {
        WoffTableEntry entry;
        // Entries lie 20 bytes apart from byte 44. The directory was checked by IdentifyWoff,
        // which calls this for WOFF and not for WOFF2.
        if (!file.Read(WOFF_HEADER_SIZE + uint64_t(i) * sizeof entry, entry)) {
            report.Problem("WOFF table directory truncated");
            return;
        }
        // The tag has no NUL after it, so its length must be given.
        if (std::string(entry.tag, sizeof entry.tag) != "name") continue;
        uint64_t offset = entry.offset.Value(), length = entry.length.Value();
        // Equal lengths mean the table is stored plainly. A compressed one ends the search without
        // a problem, and the font is then shown without its names.
        if (entry.compressedLength.Value() != length || !file.Has(offset, length)) return;
        std::string family = NameString(report.texts, file, offset, length, NAME_FAMILY);
        std::string style = NameString(report.texts, file, offset, length, NAME_STYLE);
        if (!family.empty()) line += ", family " + Quoted(family);
        if (!style.empty()) line += ", style " + Quoted(style);
        return;
    }
}

bool IdentifyWoff(Reader& file, Report& report) {
    bool woff2 = file.Matches(0, "wOF2");
    if (!woff2 && !file.Matches(0, "wOFF")) return false;
    std::string line = std::string(woff2 ? "WOFF2" : "WOFF") + " web font";
    // Set as soon as the signature matches, so a file with a truncated header carries it too.
    report.compressedAs = woff2 ? "WOFF2 data" : "WOFF data";
    if (!file.Has(0, woff2 ? WOFF2_HEADER_SIZE : WOFF_HEADER_SIZE)) {
        report.Add(LineKind::Format, line);
        report.Problem("WOFF header truncated");
        return true;
    }
    WoffHeader header;
    // The result can be ignored: the check above has shown at least 44 bytes, and the struct takes
    // 20.
    file.Read(0, header);
    std::string flavor = Flavor(header.flavor.Value());
    if (!flavor.empty()) line += " (" + flavor + ")";
    uint16_t tables = header.tables.Value();
    // A table needs its directory entry: twenty bytes in WOFF, a byte at least in WOFF2.
    uint64_t directory = woff2 ? WOFF2_HEADER_SIZE : WOFF_HEADER_SIZE;
    if (!file.Holds(directory, tables, woff2 ? 1 : sizeof(WoffTableEntry))) {
        report.Problem("WOFF table count " + std::to_string(tables) + " does not fit the file");
    } else {
        if (!woff2) ReportWoffNames(file, tables, line, report);
        line += ", " + Plural(tables, "table");
    }
    line += ", " + SizeText(header.sfntSize.Value()) + " unpacked";
    report.Add(LineKind::Format, line);
    // The stated length is compared one way only, so extra bytes after the font are not reported.
    if (header.length.Value() > file.Size())
        report.Problem("font is shorter than its stated length (truncated?)");
    return true;
}

// "/Key (value)" in a Type 1 font's clear text.
std::string Type1Entry(TextPolicy texts, const std::string& text, const std::string& key) {
    size_t at = text.find("/" + key);
    if (at == std::string::npos) return "";
    // If no opening parenthesis is found, the second search starts at npos and finds nothing
    // either, so one test covers both.
    size_t open = text.find('(', at), close = text.find(')', open);
    // At most two characters may stand between the key and its parenthesis. "/Weight (Bold)" at 0
    // has it at 8, within 0 + 6 + 3 = 9. Without the limit, a key with no string would take the
    // value of a later entry. The value ends at the first closing parenthesis.
    if (open == std::string::npos || close == std::string::npos || open > at + key.size() + 3)
        return "";
    return Printable(texts, text.substr(open + 1, close - open - 1), 50);
}

bool IdentifyType1(Reader& file, Report& report) {
    PfbSegment segment;
    file.ReadZeroFilled(0, segment);
    bool pfb = segment.marker == PFB_MARKER && segment.type == PFB_TEXT;
    // In a PFB file the clear text follows the 6-byte segment header; a PFA file starts with it.
    uint64_t start = pfb ? sizeof segment : 0;
    if (!file.Matches(start, "%!PS-AdobeFont-1") && !file.Matches(start, "%!FontType1"))
        return false;
    std::vector<uint8_t> bytes = file.Block(start, TYPE1_TEXT_LIMIT);
    std::string text(bytes.begin(), bytes.end());
    std::string line = std::string("Type 1 font (") + (pfb ? "PFB, binary" : "PFA, text") + ")";
    std::string family = Type1Entry(report.texts, text, "FamilyName"),
                weight = Type1Entry(report.texts, text, "Weight");
    if (!family.empty()) line += ", family " + Quoted(family);
    if (!weight.empty()) line += ", weight " + Quoted(weight);
    report.Add(LineKind::Format, line);
    if (pfb && segment.length.Value() > file.Size())
        report.Problem("PFB segment extends past the end of the file");
    // Beyond the text read, the encrypted part may still follow.
    bool wholeTextRead = file.Size() <= TYPE1_TEXT_LIMIT + start;
    // The word "eexec" starts the encrypted part. Its absence counts only when the whole file was
    // read, as a longer clear text may have it past the limit.
    if (wholeTextRead && text.find("eexec") == std::string::npos)
        report.Problem("no encrypted part (truncated?)");
    return true;
}

}  // namespace

// Each recogniser returns false before it changes the report, so a failed try leaves nothing
// behind for the next, and the first to return true ends the chain.
bool IdentifyFont(Reader& file, Report& report) {
    return IdentifyCollection(file, report) || IdentifyWoff(file, report) ||
           IdentifyType1(file, report) || IdentifySfnt(file, report);
}

}  // namespace qvrc
