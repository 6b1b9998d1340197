// dBase and xBase tables (.dbf): no magic, so the header must hold
// together: a known version byte and a date, field descriptors ended by
// their terminator where the header length says, a record length that is
// the fields' sum, and a file as long as its records.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/data/data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct DbfHeader {
    uint8_t version, year, month, day;  // last update, the year counted from 1900
    Le32 records;
    Le16 headerLength, recordLength;
    uint8_t reserved[17];
    uint8_t languageDriver;
    uint8_t reserved2[2];
};
struct DbfField {
    char name[11];
    char type;
    uint8_t displacement[4];
    uint8_t length, decimals;
    uint8_t reserved[14];
};
// Both records are read straight from the file and the descriptors are stepped through by sizeof,
// so neither size may change.
static_assert(sizeof(DbfHeader) == 32 && offsetof(DbfHeader, languageDriver) == 29);
static_assert(sizeof(DbfField) == 32 && offsetof(DbfField, length) == 16);
constexpr uint8_t FIELDS_END = 0x0D, FILE_END = 0x1A;
constexpr uint64_t FOXPRO_BACKLINK = 263;  // Visual FoxPro's header holds the database's path
constexpr size_t FIELD_LIMIT = 255, NAMES_SHOWN = 12;
constexpr char FIELD_TYPES[] = "CNFLDMBGPYTIV@O+0WQ";

// The backlink flag says whether the header length must count the extra FOXPRO_BACKLINK bytes
// after the terminator.
struct Version {
    uint8_t byte;
    const char* name;
    bool backlink;
};
// A version byte that is not listed here makes IdentifyDbf turn the file down. A new entry needs
// the right backlink flag, or the header length will not agree.
const Version VERSIONS[] = {
    {0x03, "dBase III", false},
    {0x83, "dBase III (with memo)", false},
    {0x8B, "dBase IV (with memo)", false},
    {0x43, "dBase IV SQL", false},
    {0x63, "dBase IV SQL", false},
    {0xCB, "dBase IV SQL (with memo)", false},
    {0xF5, "FoxPro (with memo)", false},
    {0xFB, "FoxBASE", false},
    {0x30, "Visual FoxPro", true},
    {0x31, "Visual FoxPro (autoincrement)", true},
    {0x32, "Visual FoxPro (varchar)", true},
};

// The pointer leads into the static table, so it stays valid after the call.
const Version* KnownVersion(uint8_t byte) {
    for (const Version& version : VERSIONS)
        if (version.byte == byte) return &version;
    return nullptr;
}

// The name ends at its first NUL or fills all 11 bytes, and bytes after the NUL are not looked at.
// Up to there each must be printable ASCII and not a space.
bool FieldHolds(const DbfField& field) {
    size_t length = 0;
    while (length < sizeof field.name && field.name[length] != 0) ++length;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<uint8_t>(field.name[i]) <= 0x20 ||
            static_cast<uint8_t>(field.name[i]) >= 0x7F)
            return false;
    std::string types(FIELD_TYPES);
    return length > 0 && field.type != 0 && types.find(field.type) != std::string::npos &&
           field.length > 0;
}

struct Fields {
    size_t count = 0;
    uint64_t width = 1;  // the deletion mark's byte, then every field
    std::vector<std::string> names;
};

// The descriptors up to their terminator; false when one does not hold.
bool ReadFields(Reader& file, TextPolicy texts, Fields& fields) {
    // Descriptors sit at 32, 64, 96 and so on. The limit is inclusive so that after 255 fields one
    // more pass can find the terminator; a 256th descriptor ends the loop and fails.
    for (uint64_t at = sizeof(DbfHeader); fields.count <= FIELD_LIMIT; at += sizeof(DbfField)) {
        // The terminator is looked for before a descriptor is read, since the last field may be
        // followed by fewer than 32 bytes. A terminator at once, with no fields before it, fails.
        if (file.Has(at, 1) && file.U8(at) == FIELDS_END) return fields.count > 0;
        DbfField field;
        if (!file.Read(at, field) || !FieldHolds(field)) return false;
        ++fields.count;
        fields.width += field.length;
        // Only the list of names is cut at 12; the count and width go on, as the caller checks
        // both against the header.
        if (fields.names.size() < NAMES_SHOWN)
            fields.names.push_back(FieldText(texts, field.name, 11));
    }
    return false;
}

// A year byte of 124 gives 2024. The caller has already limited the month and day, so the text is
// ten characters long and fits.
std::string DateText(const DbfHeader& header) {
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", 1900u + header.year, header.month,
                  header.day);
    return text;
}

// The records' bytes against the file's: a shorter file lost records.
void CheckSize(Reader& file, uint64_t records, uint64_t headerLength, uint64_t width,
               Report& report) {
    // With a header of 97 bytes and 3 records of 19, 97 + 57 = 154 bytes are wanted. A file of 155
    // also passes if its last byte is the end mark 0x1A.
    uint64_t wanted = headerLength + records * width;
    if (file.Size() < wanted)
        report.Problem("DBF table is shorter than its " + Plural(records, "record") + " of " +
                       Plural(width, "byte") + " (" + Plural(wanted, "byte") + " wanted)");
    else if (file.Size() > wanted + 1 || (file.Size() == wanted + 1 && file.U8(wanted) != FILE_END))
        report.Problem("DBF table holds " + Plural(file.Size() - wanted, "byte") +
                       " after its last record");
}

}  // namespace

bool IdentifyDbf(Reader& file, Report& report) {
    DbfHeader header;
    // A header that could not be read gives a null version, and the test below stops there before
    // it looks at the unfilled fields.
    const Version* version = file.Read(0, header) ? KnownVersion(header.version) : nullptr;
    if (!version || header.month < 1 || header.month > 12 || header.day < 1 || header.day > 31)
        return false;
    // With no magic to go by, every disagreement up to the width check returns false, and nothing
    // has been added to the report by then.
    Fields fields;
    if (!ReadFields(file, report.texts, fields)) return false;
    uint64_t headerLength = header.headerLength.Value(), width = header.recordLength.Value();
    // The last 1 is the terminator: two fields give 32 + 64 + 1 = 97, and a Visual FoxPro table
    // must then state 97 + 263 = 360.
    uint64_t descriptors = sizeof(DbfHeader) + fields.count * sizeof(DbfField) + 1;
    if (headerLength != descriptors + (version->backlink ? FOXPRO_BACKLINK : 0) ||
        width != fields.width)
        return false;
    uint64_t records = header.records.Value();
    // Missing records do not undo the identification. They only keep the record count out of the
    // line, and CheckSize reports the shortage.
    bool held = file.Holds(headerLength, records, width);
    std::string line =
        std::string(version->name) + " table (DBF), " + Plural(fields.count, "field");
    if (held) line += ", " + Plural(records, "record") + " of " + Plural(width, "byte");
    report.Add(LineKind::Format, line + ", updated " + DateText(header));
    report.Add(LineKind::Detail, "fields " + JoinLimited(report.texts, fields.names, 100) +
                                     ", language driver " + Hex(header.languageDriver));
    CheckSize(file, records, headerLength, width, report);
    return true;
}

}  // namespace qvrc
