// Tables as text: comma-separated values (RFC 4180: fields in double
// quotes may hold commas, quotes doubled and line breaks) and
// tab-separated values (IANA's text/tab-separated-values: no quoting).
// Named only when every record has the same number of fields, two at
// least, over two records at least; and a small table only when its fields
// do not read as prose (prose has a comma or two on a line; a table keeps
// its count of them over many lines).
#include <string>
#include <vector>

#include "fields/text.h"
#include "formats/documents/documents.h"

namespace qvrc {
namespace {

constexpr size_t MIN_RECORDS = 2;
constexpr size_t MIN_FIELDS = 2;
constexpr size_t PROSE_BLANKS = 3;  // a field of four words or more reads as prose
constexpr size_t PROSE_SHARE = 8;   // one field in this many of prose, and it is prose
constexpr size_t SMALL_TABLE = 24;  // fields in all, below which prose is looked for

struct Table {
    size_t records = 0, fields = 0, fieldsSeen = 0, proseFields = 0;
    bool cut = false;  // the last record runs past the sample
};

class TableReader {
public:
    TableReader(const std::string& text, char separator, bool quoting)
        : text_(text), separator_(separator), quoting_(quoting) {}

    // Every record of the text into `table`; false at the first that breaks the form.
    bool Read(Table& table) {
        while (at_ < text_.size()) {
            if (text_[at_] == '\n' || text_[at_] == '\r') {  // blank lines end the table only
                if (text_.find_first_not_of("\r\n", at_) != std::string::npos) return false;
                break;
            }
            size_t fields = 0;
            bool cut = false;
            if (!Record(table, fields, cut)) return false;
            if (cut) {
                table.cut = true;
                break;
            }
            if (table.records > 0 && fields != table.fields) return false;
            table.fields = fields;
            ++table.records;
        }
        return true;
    }

private:
    bool Record(Table& table, size_t& fields, bool& cut) {
        for (;;) {
            std::string field;
            bool quoted = quoting_ && at_ < text_.size() && text_[at_] == '"';
            if (quoted ? !Quoted(cut) : !Plain(field)) return false;
            if (cut) return true;
            ++fields;
            ++table.fieldsSeen;
            // Words, a blank after the separator, or blanks alone read as prose.
            bool blank = !field.empty() && field.find_first_not_of(' ') == std::string::npos;
            table.proseFields += !quoted && (Blanks(field) >= PROSE_BLANKS || blank ||
                                             (fields > 1 && field[0] == ' '));
            if (at_ >= text_.size()) return true;
            char c = text_[at_++];
            if (c == separator_) continue;
            if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
            return true;
        }
    }
    bool Plain(std::string& field) {
        size_t end = text_.find_first_of(std::string(1, separator_) + "\r\n", at_);
        field = text_.substr(at_, end == std::string::npos ? std::string::npos : end - at_);
        at_ = end == std::string::npos ? text_.size() : end;
        return !quoting_ || field.find('"') == std::string::npos;
    }
    bool Quoted(bool& cut) {
        for (++at_; at_ < text_.size(); ++at_) {
            if (text_[at_] != '"') continue;
            if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                ++at_;
                continue;
            }
            ++at_;
            return at_ >= text_.size() || text_[at_] == separator_ || text_[at_] == '\r' ||
                   text_[at_] == '\n';
        }
        cut = true;
        return true;
    }
    static size_t Blanks(const std::string& field) {
        size_t first = field.find_first_not_of(' '), last = field.find_last_not_of(' '), count = 0;
        for (size_t i = first; first != std::string::npos && i < last; ++i)
            count += field[i] == ' ';
        return count;
    }

    const std::string& text_;
    char separator_;
    bool quoting_;
    size_t at_ = 0;
};

std::string TableName(const TextSample& sample, char separator, bool quoting, const char* name) {
    Table table;
    // A sample cut short ends at its last whole line.
    std::string text =
        sample.complete ? sample.text : sample.text.substr(0, sample.text.rfind('\n') + 1);
    if (!TableReader(text, separator, quoting).Read(table)) return "";
    if (table.cut && sample.complete) return "";  // a quote never closed
    if (table.records < MIN_RECORDS || table.fields < MIN_FIELDS) return "";
    bool small = table.records * table.fields < SMALL_TABLE;
    if (small && table.proseFields * PROSE_SHARE >= table.fieldsSeen) return "";
    std::string line = name;
    if (sample.complete)
        return line + ", " + Plural(table.records, "record") + " of " +
               Plural(table.fields, "field");
    return line + ", " + Plural(table.fields, "field");
}

}  // namespace

std::string CsvTextName(const TextSample& sample, Report&, TextName&) {
    return TableName(sample, ',', true, "CSV table");
}

std::string TsvTextName(const TextSample& sample, Report&, TextName&) {
    std::string name = TableName(sample, '\t', false, "TSV table (tab-separated values)");
    // Text indented by tabs has an empty first field on every line: no table.
    for (size_t at = 0; !name.empty() && at < sample.text.size();
         at = sample.text.find('\n', at) + 1) {
        if (sample.text[at] == '\t') return "";
        if (sample.text.find('\n', at) == std::string::npos) break;
    }
    return name;
}

}  // namespace qvrc
