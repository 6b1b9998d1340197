// Firmware as hexadecimal records: Motorola S-records and Intel HEX. Every
// line of the sample must be a record of the one kind, with its length in
// agreement with its count; each record's checksum is checked, and a wrong
// one is a problem line.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/documents/documents.h"
#include "formats/documents/text_lines.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr size_t MIN_RECORDS = 2;  // one record alone says too little
constexpr size_t HEADER_LIMIT = 40;
constexpr int SEGMENT_ADDRESS_BITS = 20;  // segment times 16 plus offset

enum IntelType : uint8_t {
    DATA = 0,
    END_OF_FILE = 1,
    SEGMENT = 2,
    START_SEGMENT = 3,
    LINEAR = 4,
    START_LINEAR = 5
};

// An Intel HEX record's bytes before its data (the checksum follows the data).
struct IntelHead {
    uint8_t count;
    Be16 address;
    uint8_t type;
};
static_assert(sizeof(IntelHead) == 4);

IntelHead HeadOf(const std::vector<uint8_t>& bytes) {  // at least a head and a checksum
    IntelHead head;
    std::memcpy(&head, bytes.data(), sizeof head);
    return head;
}

struct Record {
    char kind = 0;               // the S-record's type digit; ':' for Intel HEX
    std::vector<uint8_t> bytes;  // every byte after the type, checksum last
};

struct Summary {
    size_t records = 0, dataRecords = 0, badChecksums = 0;
    uint64_t dataBytes = 0;
    int addressBits = 16;
    bool hasStart = false, hasEnd = false;
    uint32_t start = 0;
    std::string header;
    uint8_t firstBadStored = 0, firstBadExpected = 0;  // of the first wrong checksum
    size_t firstBadRecord = 0;
};

void CheckSum(Summary& s, uint8_t stored, uint8_t expected) {
    if (stored == expected || s.badChecksums++) return;
    s.firstBadRecord = s.records, s.firstBadStored = stored, s.firstBadExpected = expected;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool HexBytes(const std::string& text, size_t from, std::vector<uint8_t>& bytes) {
    if ((text.size() - from) % 2) return false;
    for (size_t i = from; i + 1 < text.size(); i += 2) {
        int high = HexValue(text[i]), low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

// "S1..." or ":10...", its count in agreement with its length.
bool ParseRecord(const std::string& line, char family, Record& record) {
    if (family == 'S') {
        if (line.size() < 4 || line[0] != 'S' || line[1] < '0' || line[1] > '9' || line[1] == '4')
            return false;
        record.kind = line[1];
        return HexBytes(line, 2, record.bytes) && !record.bytes.empty() &&
               record.bytes[0] + 1u == record.bytes.size() && record.bytes.size() >= 4;
    }
    record.kind = ':';
    if (line.size() < 11 || line[0] != ':' || !HexBytes(line, 1, record.bytes)) return false;
    IntelHead head = HeadOf(record.bytes);
    return head.count + sizeof head + 1 == record.bytes.size() && head.type <= START_LINEAR;
}

uint32_t BigEndian(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[from + i];
    return value;
}

// S0 header, S1-S3 data with 16- to 32-bit addresses, S5/S6 counts,
// S7-S9 the start address; checksum: the ones' complement of the sum.
void AddSRecord(const Record& r, Summary& s) {
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < r.bytes.size(); ++i) sum = static_cast<uint8_t>(sum + r.bytes[i]);
    CheckSum(s, r.bytes.back(), static_cast<uint8_t>(~sum));
    int digit = r.kind - '0';
    size_t address = digit == 0 || digit == 1 || digit == 5 || digit == 9 ? 2
                     : digit == 2 || digit == 6 || digit == 8             ? 3
                                                                          : 4;
    if (r.bytes.size() < 2 + address) return;
    size_t data = r.bytes.size() - 2 - address;
    if (digit == 0) s.header = std::string(r.bytes.begin() + 1 + address, r.bytes.end() - 1);
    if (digit >= 1 && digit <= 3)
        ++s.dataRecords, s.dataBytes += data,
            s.addressBits = std::max(s.addressBits, 8 * int(address));
    if (digit >= 7) s.hasStart = true, s.start = BigEndian(r.bytes, 1, address), s.hasEnd = true;
}

// Checksum: the bytes sum to zero.
void AddIntelRecord(const Record& r, Summary& s) {
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < r.bytes.size(); ++i) sum = static_cast<uint8_t>(sum + r.bytes[i]);
    CheckSum(s, r.bytes.back(), static_cast<uint8_t>(-sum));
    IntelHead head = HeadOf(r.bytes);
    if (head.type == DATA) ++s.dataRecords, s.dataBytes += head.count;
    if (head.type == END_OF_FILE) s.hasEnd = true;
    if (head.type == SEGMENT) s.addressBits = std::max(s.addressBits, SEGMENT_ADDRESS_BITS);
    if (head.type == LINEAR) s.addressBits = 32;
    if ((head.type == START_SEGMENT || head.type == START_LINEAR) && head.count == 4)
        s.hasStart = true, s.start = BigEndian(r.bytes, sizeof head, 4);
}

bool Summarise(const TextSample& sample, char family, Summary& s) {
    for (const std::string& raw : SampleLines(sample)) {
        std::string line = TrimmedLine(raw);
        if (line.empty()) continue;
        Record record;
        if (!ParseRecord(line, family, record)) return false;
        ++s.records;
        if (family == 'S')
            AddSRecord(record, s);
        else
            AddIntelRecord(record, s);
    }
    return s.records >= MIN_RECORDS;
}

std::string FirstLine(const char* name, const Summary& s) {
    std::string line = std::string(name) + ", " + Plural(s.dataRecords, "data record") + ", " +
                       Plural(s.dataBytes, "byte") + ", " + std::to_string(s.addressBits) +
                       "-bit addresses";
    if (s.hasStart) line += ", start address " + Hex(s.start);
    return line;
}

}  // namespace

std::string HexRecordsName(const TextSample& sample, Report& report, TextName&) {
    char first = sample.text.empty() ? 0 : sample.text[0];
    if (first != 'S' && first != ':') return "";
    Summary s;
    if (!Summarise(sample, first, s)) return "";
    if (s.badChecksums)
        report.Problem(Plural(s.badChecksums, "record") +
                       " with a wrong checksum (the first, record " +
                       std::to_string(s.firstBadRecord) + ", has " + Hex(s.firstBadStored) +
                       ", its bytes give " + Hex(s.firstBadExpected) + ")");
    if (sample.complete && !s.hasEnd)
        report.Problem(first == ':' ? "Intel HEX data has no end-of-file record (truncated?)"
                                    : "S-record data has no end record (truncated?)");
    if (!s.header.empty())
        report.Add(LineKind::Header, Quoted(Printable(report.texts, s.header, HEADER_LIMIT)));
    return FirstLine(first == ':' ? "Intel HEX data" : "Motorola S-record data", s);
}

}  // namespace qvrc
