// WARC (ISO 28500): records of a version line, named fields, a blank line
// and a block of Content-Length bytes, then two line ends; the records
// chain by their lengths. The first record's warcinfo block names the
// program that wrote the archive.
#include "formats/archives/warc.h"

#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/text_encoding.h"
#include "formats/archives/archives.h"

namespace qvrc {
namespace {

constexpr char WARC_MARK[] = "WARC/";
constexpr char LINE_END[] = "\r\n";
constexpr char FIELDS_END[] = "\r\n\r\n";  // after the fields, and after each block
constexpr size_t FIELDS_LIMIT = 16 * 1024, INFO_LIMIT = 4096, VERSION_LIMIT = 8;
constexpr size_t LENGTH_DIGITS_LIMIT = 15;  // a block's length, decimal
constexpr uint64_t WARC_RECORD_LIMIT = 100000;

struct WarcRecord {
    std::string version, type, software;
    uint64_t length = 0, block = 0;
};

std::string FieldValue(const std::string& fields, const std::string& name) {
    std::string key = "\r\n" + Lower(name) + ":";
    size_t at = Lower(fields).find(key);
    if (at == std::string::npos) return "";
    size_t start = at + key.size(), end = fields.find(LINE_END, start);
    return Trimmed(fields.substr(start, end - start));
}

// The version line: "WARC/" and a version of digits and dots.
std::string VersionAt(const std::string& head) {
    if (head.compare(0, sizeof WARC_MARK - 1, WARC_MARK) != 0) return "";
    size_t end = head.find(LINE_END);
    std::string version = end == std::string::npos
                              ? ""
                              : head.substr(sizeof WARC_MARK - 1, end - sizeof WARC_MARK + 1);
    bool digits = !version.empty() && version.size() <= VERSION_LIMIT && version[0] >= '0' &&
                  version[0] <= '9' &&
                  version.find_first_not_of("0123456789.") == std::string::npos;
    return digits ? version : "";
}

// False when no record's fields, with a whole Content-Length, start at `at`.
bool ReadRecord(Reader& file, uint64_t at, WarcRecord& record) {
    std::vector<uint8_t> bytes = file.Block(at, FIELDS_LIMIT);
    std::string head(bytes.begin(), bytes.end());
    record.version = VersionAt(head);
    size_t end = head.find(FIELDS_END);
    if (record.version.empty() || end == std::string::npos) return false;
    std::string fields = head.substr(0, end + 2);
    std::string length = FieldValue(fields, "Content-Length");
    if (length.empty() || length.size() > LENGTH_DIGITS_LIMIT ||
        length.find_first_not_of("0123456789") != std::string::npos)
        return false;
    record.length = std::stoull(length);
    record.type = FieldValue(fields, "WARC-Type");
    record.block = at + end + sizeof FIELDS_END - 1;
    return true;
}

// The warcinfo block's "software:" line.
std::string Software(TextPolicy texts, Reader& file, const WarcRecord& record) {
    if (record.type != "warcinfo") return "";
    uint64_t length = record.length < INFO_LIMIT ? record.length : INFO_LIMIT;
    std::vector<uint8_t> bytes = file.Block(record.block, static_cast<size_t>(length));
    std::string value = FieldValue("\r\n" + std::string(bytes.begin(), bytes.end()), "software");
    return value.empty() ? ""
                         : FileText(texts, value, TextCoding::Utf8, 80);  // UTF-8, as WARC says
}

// Each record's block ends in two line ends, and the next record follows.
uint64_t CountRecords(Reader& file, WarcRecord first, Report& report) {
    uint64_t count = 1;
    for (WarcRecord record = first; count < WARC_RECORD_LIMIT; ++count) {
        uint64_t after = record.block + record.length;
        if (!file.Has(record.block, record.length) || !file.Matches(after, FIELDS_END)) {
            report.Problem("WARC record " + std::to_string(count) + "'s block of " +
                           Plural(record.length, "byte") +
                           (file.Has(record.block, record.length)
                                ? " does not end in two line ends"
                                : " runs past the end of the file"));
            return count;
        }
        uint64_t next = after + sizeof FIELDS_END - 1;
        if (next == file.Size()) return count;
        if (!ReadRecord(file, next, record)) {
            report.Problem("no WARC record follows record " + std::to_string(count) +
                           " at offset " + std::to_string(next));
            return count;
        }
    }
    return count;
}

}  // namespace

bool StartsWarc(Reader& file) {
    std::vector<uint8_t> bytes = file.Block(0, sizeof WARC_MARK + VERSION_LIMIT + 2);
    return !VersionAt(std::string(bytes.begin(), bytes.end())).empty();
}

void ReportWarc(Reader& file, const std::string& form, bool records, Report& report) {
    WarcRecord first;
    std::string line = "WARC archive";
    if (!ReadRecord(file, 0, first)) {
        report.Add(LineKind::Format, line + form);
        report.Problem("WARC record's fields end without a blank line or a Content-Length");
        return;
    }
    line += ", version " + first.version + form;
    if (records) line += ", " + Plural(CountRecords(file, first, report), "record");
    report.Add(LineKind::Format, line);
    if (std::string software = Software(report.texts, file, first); !software.empty())
        report.Add(LineKind::Creator, software);
}

bool IdentifyWarc(Reader& file, Report& report) {
    if (!StartsWarc(file)) return false;
    ReportWarc(file, "", true, report);
    return true;
}

}  // namespace qvrc
