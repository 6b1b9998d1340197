// Databases and catalogs: SQLite 3 database files and GNU gettext message
// catalogs (.mo).
#include <string>

#include "report/fields.h"
#include "formats/formats.h"

namespace qvrc {
namespace {

// SQLite's 100-byte database header; every number in it is big-endian.
constexpr char SQLITE_MAGIC[] = "SQLite format 3";  // and its NUL: 16 bytes
constexpr uint64_t SQLITE_MAGIC_SIZE = 16, SQLITE_HEADER_SIZE = 100;
constexpr uint64_t SQLITE_PAGE_SIZE = 16, SQLITE_WRITE_VERSION = 18, SQLITE_READ_VERSION = 19;
constexpr uint64_t SQLITE_CHANGE_COUNTER = 24, SQLITE_PAGE_COUNT = 28, SQLITE_SCHEMA_FORMAT = 44;
constexpr uint64_t SQLITE_TEXT_ENCODING = 56, SQLITE_VALID_FOR = 92, SQLITE_LIBRARY_VERSION = 96;
constexpr uint16_t SQLITE_PAGE_65536 = 1;  // the one page size that does not fit 16 bits
constexpr uint8_t SQLITE_ROLLBACK_JOURNAL = 1, SQLITE_WAL = 2;

// gettext: magic, revision, count, the two string tables.
constexpr uint32_t MO_MAGIC = 0x950412DE;
constexpr uint64_t MO_REVISION = 4, MO_COUNT = 8, MO_ORIGINALS = 12, MO_TRANSLATIONS = 16;
constexpr uint64_t MO_HEADER_SIZE = 28, MO_ENTRY_SIZE = 8;
constexpr size_t MO_HEADER_TEXT_LIMIT = 4096;

std::string SqliteVersion(uint32_t number) {
    return std::to_string(number / 1000000) + "." + std::to_string(number / 1000 % 1000) + "." +
           std::to_string(number % 1000);
}

bool IdentifySqlite(Reader& file, Report& report) {
    if (!file.Matches(0, SQLITE_MAGIC, SQLITE_MAGIC_SIZE)) return false;
    if (!file.Has(0, SQLITE_HEADER_SIZE)) {
        report.Add(LineKind::Format, "SQLite 3 database");
        report.Problem("SQLite header truncated");
        return true;
    }
    uint16_t stored = file.U16(SQLITE_PAGE_SIZE, true);
    uint32_t pageSize = stored == SQLITE_PAGE_65536 ? 65536 : stored;
    bool validSize = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    std::string line = "SQLite 3 database";
    if (validSize) line += ", page size " + std::to_string(pageSize);
    else report.Problem("invalid page size " + std::to_string(stored));
    uint32_t pages = file.U32(SQLITE_PAGE_COUNT, true);
    bool pagesValid = pages != 0 && file.U32(SQLITE_CHANGE_COUNTER, true) == file.U32(SQLITE_VALID_FOR, true);
    if (pagesValid) line += ", " + Plural(pages, "page");
    static const char* encodings[4] = {"", "UTF-8", "UTF-16LE", "UTF-16BE"};
    uint32_t encoding = file.U32(SQLITE_TEXT_ENCODING, true);
    if (encoding >= 1 && encoding <= 3) line += std::string(", ") + encodings[encoding];
    report.Add(LineKind::Format, line);

    uint8_t write = file.U8(SQLITE_WRITE_VERSION), read = file.U8(SQLITE_READ_VERSION);
    std::string journal = write == SQLITE_WAL && read == SQLITE_WAL ? "write-ahead log"
                          : write == SQLITE_ROLLBACK_JOURNAL ? "rollback journal"
                          : "file format " + std::to_string(write) + "/" + std::to_string(read);
    std::string detail = "format: schema " + std::to_string(file.U32(SQLITE_SCHEMA_FORMAT, true)) +
                         ", " + journal;
    if (uint32_t library = file.U32(SQLITE_LIBRARY_VERSION, true))
        detail += ", last written by SQLite " + SqliteVersion(library);
    report.Add(LineKind::Detail, detail);
    if (validSize && pagesValid && uint64_t(pages) * pageSize > file.Size())
        report.Problem("database is shorter than its " + Plural(pages, "page") + " (truncated?)");
    return true;
}

// The catalog's header entry (the translation of "") names project and language.
std::string HeaderField(const std::string& header, const std::string& key) {
    size_t at = header.find(key + ": ");
    if (at == std::string::npos) return "";
    size_t start = at + key.size() + 2, end = header.find('\n', start);
    return Printable(header.substr(start, end == std::string::npos ? std::string::npos : end - start), 40);
}

bool IdentifyCatalog(Reader& file, Report& report) {
    bool big;
    if (file.U32(0) == MO_MAGIC) big = false;
    else if (file.U32(0, true) == MO_MAGIC) big = true;
    else return false;
    std::string line = std::string("GNU gettext message catalog, ") + (big ? "big" : "little") + "-endian";
    if (!file.Has(0, MO_HEADER_SIZE)) {
        report.Add(LineKind::Format, line);
        report.Problem("catalog header truncated");
        return true;
    }
    uint32_t count = file.U32(MO_COUNT, big), originals = file.U32(MO_ORIGINALS, big);
    uint32_t translations = file.U32(MO_TRANSLATIONS, big);
    line += ", revision " + std::to_string(file.U32(MO_REVISION, big));
    // Each message has an entry in both tables.
    if (!file.Holds(originals, count, MO_ENTRY_SIZE) || !file.Holds(translations, count, MO_ENTRY_SIZE)) {
        report.Add(LineKind::Format, line);
        report.Problem("message count " + std::to_string(count) + ": its tables extend past the end of the file");
        return true;
    }
    report.Add(LineKind::Format, line + ", " + Plural(count, "message"));
    if (count == 0 || file.U32(originals, big) != 0) return true;  // no header entry
    uint32_t length = file.U32(translations, big), offset = file.U32(translations + 4, big);
    if (!file.Has(offset, length)) {
        report.Problem("catalog header entry extends past the end of the file");
        return true;
    }
    std::vector<uint8_t> text = file.Block(offset, length < MO_HEADER_TEXT_LIMIT ? length : MO_HEADER_TEXT_LIMIT);
    std::string header(text.begin(), text.end());
    std::string project = HeaderField(header, "Project-Id-Version"), language = HeaderField(header, "Language");
    std::string detail;
    if (!project.empty()) detail = "project " + Quoted(project);
    if (!language.empty()) detail += (detail.empty() ? "" : ", ") + std::string("language ") + language;
    if (!detail.empty()) report.Add(LineKind::Detail, detail);
    return true;
}

}  // namespace

bool IdentifyDatabase(Reader& file, Report& report) {
    return IdentifySqlite(file, report) || IdentifyCatalog(file, report);
}

}  // namespace qvrc
