// Databases and catalogs: SQLite 3 database files and GNU gettext message
// catalogs (.mo).
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/data/data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// SQLite's 100-byte database header; every number in it is big-endian.
constexpr char SQLITE_MAGIC[] = "SQLite format 3";  // and its NUL: 16 bytes
struct SqliteHeader {
    char magic[16];
    Be16 pageSize;
    uint8_t writeVersion, readVersion, reservedBytes, maxPayload, minPayload, leafPayload;
    Be32 changeCounter, pages, firstFreelist, freelistPages, schemaCookie, schemaFormat;
    Be32 cacheSize, largestRoot, textEncoding, userVersion, incrementalVacuum, applicationId;
    uint8_t reserved[20];
    Be32 validFor, libraryVersion;
};
// The header is read straight over this struct, so a field added, resized or moved would shift all
// that follow it. These offsets stop the build when that happens.
static_assert(offsetof(SqliteHeader, writeVersion) == 18 &&
              offsetof(SqliteHeader, changeCounter) == 24);
static_assert(offsetof(SqliteHeader, pages) == 28 && offsetof(SqliteHeader, schemaFormat) == 44);
static_assert(offsetof(SqliteHeader, textEncoding) == 56 && offsetof(SqliteHeader, validFor) == 92);
static_assert(sizeof(SqliteHeader) == 100);
constexpr uint16_t SQLITE_PAGE_65536 = 1;  // the one page size that does not fit 16 bits
constexpr uint8_t SQLITE_ROLLBACK_JOURNAL = 1, SQLITE_WAL = 2;

// gettext: magic, revision, count, the two string tables.
constexpr uint32_t MO_MAGIC = 0x950412DE;
struct MoHeader {  // in the byte order its magic shows
    Either32 magic, revision, count, originals, translations, hashSize, hashOffset;
};
struct MoEntry {
    Either32 length, offset;
};
static_assert(sizeof(MoHeader) == 28 && offsetof(MoHeader, originals) == 12 &&
              sizeof(MoEntry) == 8);
// Caps how much of the header entry is loaded. A field that starts beyond the first 4096 bytes is
// not found.
constexpr size_t MO_HEADER_TEXT_LIMIT = 4096;

// The number packs three parts as major * 1000000 + minor * 1000 + patch: 3045001 gives 3, then
// 3045 % 1000 = 45, then 1, so "3.45.1".
std::string SqliteVersion(uint32_t number) {
    return std::to_string(number / 1000000) + "." + std::to_string(number / 1000 % 1000) + "." +
           std::to_string(number % 1000);
}

// The magic alone decides the identity. Whatever is wrong after it is reported as a problem and
// the result stays true, unlike ProveSqlite, which turns the object down for the same faults.
bool IdentifySqlite(Reader& file, Report& report) {
    SqliteHeader h;
    // Sixteen bytes are compared, so the NUL that ends the text must be in the file too.
    if (!file.Matches(0, SQLITE_MAGIC, sizeof h.magic)) return false;
    if (!file.Read(0, h)) {
        report.Add(LineKind::Format, "SQLite 3 database");
        report.Problem("SQLite header truncated");
        return true;
    }
    // Kept apart from the decoded size so that the problem line can show the number the file
    // really holds. The decoded size needs 32 bits, as 65536 does not fit in 16.
    uint16_t stored = h.pageSize.Value();
    uint32_t pageSize = stored == SQLITE_PAGE_65536 ? 65536 : stored;
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 1000 & 999 is
    // 992. The lower bound is needed as well, because 0 would pass the bit test.
    bool validSize = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    std::string line = "SQLite 3 database";
    if (validSize)
        line += ", page size " + std::to_string(pageSize);
    else
        report.Problem("invalid page size " + std::to_string(stored));
    uint32_t pages = h.pages.Value();
    // The page count holds only for the change at which it was written. When the two counters
    // differ it may be stale, so it is neither shown nor used for the length check below.
    bool pagesValid = pages != 0 && h.changeCounter.Value() == h.validFor.Value();
    if (pagesValid) line += ", " + Plural(pages, "page");
    static const char* encodings[4] = {"", "UTF-8", "UTF-16LE", "UTF-16BE"};
    uint32_t encoding = h.textEncoding.Value();
    // Values outside 1 to 3 add nothing to the line, which also keeps the index inside the array.
    // Slot 0 is only a filler.
    if (encoding >= 1 && encoding <= 3) line += std::string(", ") + encodings[encoding];
    report.Add(LineKind::Format, line);

    uint8_t write = h.writeVersion, read = h.readVersion;
    // The write-ahead log needs both versions to be 2, while a write version of 1 is enough for
    // the rollback journal. Any other pair is shown as it stands, so write 2 with read 1 gives
    // "file format 2/1".
    std::string journal = write == SQLITE_WAL && read == SQLITE_WAL ? "write-ahead log"
                          : write == SQLITE_ROLLBACK_JOURNAL
                              ? "rollback journal"
                              : "file format " + std::to_string(write) + "/" + std::to_string(read);
    std::string detail = "schema " + std::to_string(h.schemaFormat.Value()) + ", " + journal;
    // Zero means no library version was recorded, and the part is left out.
    if (uint32_t library = h.libraryVersion.Value())
        detail += ", last written by SQLite " + SqliteVersion(library);
    report.Add(LineKind::DatabaseFormat, detail);
    // The product needs 64 bits: 1048576 pages of 4096 bytes are 2^32, which would wrap to 0 in 32
    // bits. Only a file that is too short is reported, not a longer one.
    if (validSize && pagesValid && uint64_t(pages) * pageSize > file.Size())
        report.Problem("database is shorter than its " + Plural(pages, "page") + " (truncated?)");
    return true;
}

// The catalog's header entry (the translation of "") names project and language.
std::string HeaderField(TextPolicy texts, const std::string& header, const std::string& key) {
    // The colon and space are part of the search, so "Language" does not stop at "Language-Team:
    // ".
    size_t at = header.find(key + ": ");
    if (at == std::string::npos) return "";
    // The 2 steps over the colon and space: "Language: de" found at 0 has its value at 0 + 8 + 2 =
    // 10. With no line end after it, the value runs to the end of the text.
    size_t start = at + key.size() + 2, end = header.find('\n', start);
    return Printable(
        texts, header.substr(start, end == std::string::npos ? std::string::npos : end - start),
        40);
}

bool IdentifyCatalog(Reader& file, Report& report) {
    MoHeader h;
    // The count of bytes really read is kept, so a file that ends after its magic is still named
    // as a catalog and then reported as truncated.
    size_t read = file.ReadZeroFilled(0, h);
    if (read < sizeof h.magic) return false;
    bool big;
    if (h.magic.Value(false) == MO_MAGIC)
        big = false;
    else if (h.magic.Value(true) == MO_MAGIC)
        big = true;
    else
        return false;
    std::string line =
        std::string("GNU gettext message catalog, ") + (big ? "big" : "little") + "-endian";
    if (read < sizeof h) {
        report.Add(LineKind::Format, line);
        report.Problem("catalog header truncated");
        return true;
    }
    uint32_t count = h.count.Value(big), originals = h.originals.Value(big);
    uint32_t translations = h.translations.Value(big);
    line += ", revision " + std::to_string(h.revision.Value(big));
    // Each message has an entry in both tables.
    if (!file.Holds(originals, count, sizeof(MoEntry)) ||
        !file.Holds(translations, count, sizeof(MoEntry))) {
        report.Add(LineKind::Format, line);
        report.Problem("message count " + std::to_string(count) +
                       ": its tables extend past the end of the file");
        return true;
    }
    report.Add(LineKind::Format, line + ", " + Plural(count, "message"));
    // The format sorts its original strings, so an empty one, which marks the header entry, can
    // only be the first. When the count is not zero, the table checks above have shown that both
    // first entries lie inside the file. A count of zero must be tested before the length, as
    // there is then no entry to have been read.
    MoEntry original, headerEntry;
    file.Read(originals, original);
    if (count == 0 || original.length.Value(big) != 0) return true;  // no header entry
    // The tables run in parallel: entry 0 here is the translation of entry 0 in the originals.
    file.Read(translations, headerEntry);
    uint32_t length = headerEntry.length.Value(big), offset = headerEntry.offset.Value(big);
    // The whole stated length must lie in the file, even though no more than the limit is then
    // read.
    if (!file.Has(offset, length)) {
        report.Problem("catalog header entry extends past the end of the file");
        return true;
    }
    std::vector<uint8_t> text =
        file.Block(offset, length < MO_HEADER_TEXT_LIMIT ? length : MO_HEADER_TEXT_LIMIT);
    std::string header(text.begin(), text.end());
    std::string project = HeaderField(report.texts, header, "Project-Id-Version"),
                language = HeaderField(report.texts, header, "Language");
    std::string detail;
    if (!project.empty()) detail = "project " + Quoted(project);
    // The comma goes in only when a project came first, so a language on its own starts the
    // detail.
    if (!language.empty())
        detail += (detail.empty() ? "" : ", ") + std::string("language ") + language;
    if (!detail.empty()) report.Add(LineKind::Detail, detail);
    return true;
}

}  // namespace

// The two magics differ in their first byte, so at most one of these can match and their order
// does not change the result.
bool IdentifyDatabase(Reader& file, Report& report) {
    return IdentifySqlite(file, report) || IdentifyCatalog(file, report);
}

// An SQLite database inside another file: its header's fixed bytes, a
// page size that exists, and a page count the header vouches for (its
// change counter and the version it is valid for agree), all inside.
bool ProveSqlite(Reader& object, const ProofContext&, ObjectProof& proof) {
    constexpr uint8_t MAX_PAYLOAD = 64, MIN_PAYLOAD = 32, LEAF_PAYLOAD = 32;
    // The magic is not compared here; the proof rests on the fields tested below.
    SqliteHeader h;
    if (!object.Read(0, h)) return false;
    uint16_t stored = h.pageSize.Value();
    // Both are 64 bits wide, so the product used for the object's size cannot overflow: at most
    // 2^32 * 2^16 = 2^48.
    uint64_t pageSize = stored == SQLITE_PAGE_65536 ? 65536 : stored, pages = h.pages.Value();
    bool journal = (h.writeVersion == SQLITE_ROLLBACK_JOURNAL || h.writeVersion == SQLITE_WAL) &&
                   (h.readVersion == SQLITE_ROLLBACK_JOURNAL || h.readVersion == SQLITE_WAL);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || !journal ||
        h.maxPayload != MAX_PAYLOAD || h.minPayload != MIN_PAYLOAD ||
        h.leafPayload != LEAF_PAYLOAD || pages == 0 ||
        h.changeCounter.Value() != h.validFor.Value() || !object.Holds(0, pages, pageSize))
        return false;
    // The size follows from the header alone: 10 pages of 4096 bytes make an object of 40960
    // bytes.
    proof = {"SQLite database", Plural(pages, "page"), true, pages * pageSize, false};
    return true;
}

}  // namespace qvrc
