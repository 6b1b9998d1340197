// E-books in Palm databases: Mobipocket (type and creator "BOOKMOBI",
// KF8 from file version 8 on) and PalmDOC ("TEXtREAd"), as the community's
// description of the Mobipocket format lays them out. The database's
// record list is checked; record 0 holds the PalmDOC header, then
// Mobipocket's header with the full title and, when flagged, the EXTH
// records (the author among them).
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/documents/documents.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Read straight from the file's first 78 bytes, so the order and width of the fields are the
// format itself; the assertions stop the build if either shifts.
struct PalmDatabaseHeader {
    char name[32];  // NUL-terminated
    Be16 attributes, version;
    Be32 created, modified, backedUp, modificationNumber, appInfo, sortInfo;
    char type[4], creator[4];
    Be32 uniqueIdSeed, nextRecordList;
    Be16 records;  // the record list follows
};
static_assert(sizeof(PalmDatabaseHeader) == 78);
static_assert(offsetof(PalmDatabaseHeader, type) == 60);
static_assert(offsetof(PalmDatabaseHeader, records) == 76);

struct PalmRecordEntry {
    Be32 offset;
    uint8_t attributes, uniqueId[3];
};
static_assert(sizeof(PalmRecordEntry) == 8);

// Record 0's start.
struct PalmDocHeader {
    Be16 compression, unused;
    Be32 textLength;
    Be16 textRecords, recordSize, encryption, unknown;
};
static_assert(sizeof(PalmDocHeader) == 16);

// Mobipocket's header, after the PalmDOC header in record 0.
struct MobiHeader {
    char magic[4];  // "MOBI"
    Be32 headerLength, type, textEncoding, uniqueId, fileVersion;
    uint8_t indexes[44];
    Be32 fullNameOffset, fullNameLength;  // in record 0
    uint8_t middle[36];
    Be32 exthFlags;
};
static_assert(sizeof(MobiHeader) == 116);
static_assert(offsetof(MobiHeader, fileVersion) == 20);
// The 16 is the size of PalmDocHeader, which comes first, so these two offsets count from the
// start of record 0.
static_assert(16 + offsetof(MobiHeader, fullNameOffset) == 0x54);
static_assert(16 + offsetof(MobiHeader, exthFlags) == 0x80);

struct ExthHeader {
    char magic[4];  // "EXTH"
    Be32 length, records;
};
static_assert(sizeof(ExthHeader) == 12);

struct ExthRecord {
    Be32 type, length;  // the length counts this header
};
static_assert(sizeof(ExthRecord) == 8);

constexpr uint16_t NO_COMPRESSION = 1, PALMDOC_COMPRESSION = 2, HUFF_CDIC_COMPRESSION = 17480;
constexpr uint32_t EXTH_PRESENT = 0x40;
constexpr uint32_t EXTH_AUTHOR = 100;
constexpr uint32_t UTF8_ENCODING = 65001, WINDOWS_1252_ENCODING = 1252;
constexpr uint32_t KF8_VERSION = 8;
constexpr uint16_t RECORD_TEXT_LIMIT = 4096;  // a text record's size when uncompressed
constexpr uint32_t EXTH_RECORD_LIMIT = 1024;
constexpr size_t NAME_LIMIT = 60;

struct Database {
    PalmDatabaseHeader header;
    // Both stay 0 until the record list gives them. An end not beyond the start means that record
    // 0 is empty or its place unknown, and IdentifyPalmEbook then reads nothing from it.
    uint64_t record0 = 0, record0End = 0;  // where record 0 lies
};

// The header and record list: every record inside the file, in order.
bool ReadDatabase(Reader& file, Database& db, Report& report) {
    // False only when the header cannot be read. A faulty record list is reported but still
    // returns true, so the file keeps its identification.
    if (!file.Read(0, db.header)) return false;
    uint16_t records = db.header.records.Value();
    // The loop below ignores the result of its reads, so the whole list has to be checked against
    // the file first.
    if (records == 0 || !file.Holds(sizeof db.header, records, sizeof(PalmRecordEntry))) {
        report.Problem("Palm database record list of " + Plural(records, "record") +
                       " does not fit the file");
        return true;
    }
    // The first record may not start before the list ends: with 3 records that is 78 + 3 * 8 =
    // 102. Equal offsets pass, as empty records have them.
    uint64_t previous = sizeof db.header + records * uint64_t(sizeof(PalmRecordEntry));
    for (uint16_t i = 0; i < records; ++i) {
        PalmRecordEntry entry;
        file.Read(sizeof db.header + i * uint64_t(sizeof entry), entry);
        uint64_t offset = entry.offset.Value();
        if (offset < previous || offset > file.Size()) {
            report.Problem("Palm database record " + std::to_string(i) + " at offset " +
                           std::to_string(offset) + ", out of order or past the end");
            return true;
        }
        // Record 0 ends where record 1 starts. A fault found at record 2 or later therefore leaves
        // record 0 usable, while one at record 1 leaves its end at 0.
        if (i == 1) db.record0End = offset;
        if (i == 0) db.record0 = offset;
        previous = offset;
    }
    if (records == 1) db.record0End = file.Size();
    return true;
}

std::string Compression(uint16_t compression) {
    if (compression == NO_COMPRESSION) return "uncompressed";
    if (compression == PALMDOC_COMPRESSION) return "PalmDOC-compressed";
    if (compression == HUFF_CDIC_COMPRESSION) return "HUFF/CDIC-compressed";
    return "compression " + std::to_string(compression);
}

// ", 189 bytes of text in 1 record, PalmDOC-compressed" from record 0.
std::string Text(const PalmDocHeader& doc, uint16_t records, Report& report) {
    uint32_t length = doc.textLength.Value();
    uint16_t textRecords = doc.textRecords.Value();
    // Record 0 is the header, so a database of 5 records has room for 4 text records at most, and
    // those for 4 * 4096 = 16384 bytes of text. Only the first claim to fail is reported, and the
    // claimed numbers are returned either way.
    if (textRecords >= records)
        report.Problem("Palm e-book claims " + Plural(textRecords, "text record") + " of its " +
                       Plural(records, "record"));
    else if (length > uint64_t(textRecords) * RECORD_TEXT_LIMIT)
        report.Problem("Palm e-book claims " + Plural(length, "byte") + " of text in " +
                       Plural(textRecords, "record"));
    return ", " + Plural(length, "byte") + " of text in " + Plural(textRecords, "record") + ", " +
           Compression(doc.compression.Value());
}

TextCoding Coding(uint32_t encoding) {
    if (encoding == UTF8_ENCODING) return TextCoding::Utf8;
    return encoding == WINDOWS_1252_ENCODING ? TextCoding::Windows1252 : TextCoding::Ascii;
}

// The EXTH records' author, when record 0 holds them.
void Author(Reader& file, const Database& db, const MobiHeader& mobi, Report& report) {
    // The EXTH header follows Mobipocket's header at the length the file states, which may differ
    // from sizeof(MobiHeader). With record 0 at 200 and a stated length of 232, it is looked for
    // at 200 + 16 + 232 = 448.
    uint64_t at = db.record0 + sizeof(PalmDocHeader) + mobi.headerLength.Value();
    ExthHeader exth;
    if (!(mobi.exthFlags.Value() & EXTH_PRESENT) || !file.Read(at, exth) ||
        !HasSignature(exth.magic, "EXTH"))
        return;
    uint64_t end = at + exth.length.Value();
    // The stated length may run past record 0; cutting it here keeps the walk from taking bytes of
    // later records for EXTH records.
    if (end > db.record0End) end = db.record0End;
    at += sizeof exth;
    for (uint32_t i = 0; i < exth.records.Value() && i < EXTH_RECORD_LIMIT; ++i) {
        ExthRecord record;
        if (at + sizeof record > end || !file.Read(at, record)) break;
        uint32_t length = record.length.Value();
        // A length under 8 would wrap the subtraction below, and a length of 0 would keep the walk
        // in place. The check above guarantees that at is below end, so end - at cannot wrap. A
        // length of 20 means 12 bytes of text, with the next record 20 bytes on.
        if (length < sizeof record || length > end - at) break;
        if (record.type.Value() == EXTH_AUTHOR) {
            std::string author = TextBeforeNul(file, at + sizeof record, length - sizeof record);
            report.Add(LineKind::Author,
                       Quoted(FileText(report.texts, author, Coding(mobi.textEncoding.Value()),
                                       NAME_LIMIT)));
            // The first author record ends the search; later ones are not reported.
            return;
        }
        at += length;
    }
}

std::string Mobipocket(Reader& file, const Database& db, Report& report) {
    PalmDocHeader doc;
    MobiHeader mobi;
    // Successful reads only show that the bytes are in the file. The last test makes sure that
    // both headers, 132 bytes together, also lie within record 0.
    if (!file.Read(db.record0, doc) || !file.Read(db.record0 + sizeof doc, mobi) ||
        !HasSignature(mobi.magic, "MOBI") || db.record0 + sizeof doc + sizeof mobi > db.record0End)
        return "Mobipocket e-book (record 0 holds no Mobipocket header)";
    uint32_t version = mobi.fileVersion.Value();
    std::string line = version >= KF8_VERSION ? "Mobipocket e-book (KF8)" : "Mobipocket e-book";
    line += ", version " + std::to_string(version) + Text(doc, db.header.records.Value(), report);
    if (doc.encryption.Value() != 0) line += ", encrypted (DRM)";
    // The title's offset counts from the start of record 0, not from Mobipocket's header. Testing
    // name against the end first keeps the subtraction below from wrapping. A length of 0 gives no
    // title and no problem.
    uint64_t name = db.record0 + mobi.fullNameOffset.Value();
    uint32_t length = mobi.fullNameLength.Value();
    if (name > db.record0End || length > db.record0End - name)
        report.Problem("Mobipocket full title lies outside record 0");
    else if (length > 0)
        report.Add(LineKind::Title,
                   Quoted(FileText(report.texts, TextBeforeNul(file, name, length),
                                   Coding(mobi.textEncoding.Value()), NAME_LIMIT)));
    Author(file, db, mobi, report);
    return line;
}

std::string PalmDoc(Reader& file, const Database& db, Report& report) {
    PalmDocHeader doc;
    if (!file.Read(db.record0, doc) || db.record0 + sizeof doc > db.record0End)
        return "PalmDOC e-book (record 0 holds no header)";
    // Palm OS keeps names in its Latin code page, windows-1252's.
    std::string title = FieldText(report.texts, file, 0, sizeof db.header.name,
                                  TextCoding::Windows1252, NAME_LIMIT);
    if (!title.empty()) report.Add(LineKind::Title, Quoted(title));
    return "PalmDOC e-book" + Text(doc, db.header.records.Value(), report);
}

}  // namespace

bool IdentifyPalmEbook(Reader& file, Report& report) {
    // Type and creator are neighbours, four bytes each, so one comparison of eight bytes covers
    // both.
    bool mobi = file.Matches(offsetof(PalmDatabaseHeader, type), "BOOKMOBI");
    if (!mobi && !file.Matches(offsetof(PalmDatabaseHeader, type), "TEXtREAd")) return false;
    Database db;
    if (!ReadDatabase(file, db, report)) return false;
    // Stays as the answer for a Mobipocket file whose record 0 cannot be used; the problem is then
    // already in the report if the record list was at fault.
    std::string line = "Mobipocket e-book";
    if (db.record0End > db.record0)
        line = mobi ? Mobipocket(file, db, report) : PalmDoc(file, db, report);
    else if (!mobi)
        line = "PalmDOC e-book";
    report.Add(LineKind::Format, line);
    report.compressedAs = "e-book data";
    return true;
}

}  // namespace qvrc
