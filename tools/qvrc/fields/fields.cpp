/*
 * Turns fields of file structures into the strings and numbers a report line shows. Eight-bit text
 * is cut at its first NUL, trimmed of spaces, and only then handed to Printable or, where the
 * coding is given, to FileText, so padding uses up none of the length limit. For UTF-16, numbers
 * and GUIDs, one form does the work and its twin, for a Reader or for bytes in memory, adapts its
 * input to it. No state is kept between calls.
 */
#include "fields/fields.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "fields/text.h"
#include "fields/text_encoding.h"

namespace qvrc {

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    // A text of blanks alone must leave here: substr would throw on npos. Only spaces count as
    // blanks, not tabs.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string SizeText(uint64_t bytes) {
    static const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) return Plural(bytes, "byte");
    double value = static_cast<double>(bytes);
    // The first division moves this to 0, and sizes below 1024 have already returned, so the index
    // is never negative below.
    int unit = -1;
    while (value >= 1024 && unit < 5) value /= 1024, ++unit;
    char text[32];
    // A whole value is shown without a decimal: 65536 gives "64 KiB", 1536 gives "1.5 KiB".
    if (value == static_cast<double>(static_cast<uint64_t>(value)))
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(value),
                      units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string TextBeforeNul(Reader& file, uint64_t offset, size_t limit) {
    std::vector<uint8_t> bytes = file.Block(offset, limit);
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
}

std::string FieldText(TextPolicy texts, Reader& file, uint64_t offset, size_t width, size_t limit) {
    return Printable(texts, Trimmed(TextBeforeNul(file, offset, width)), limit);
}

std::string FieldText(TextPolicy texts, Reader& file, uint64_t offset, size_t width,
                      TextCoding coding, size_t limit) {
    return FileText(texts, Trimmed(TextBeforeNul(file, offset, width)), coding, limit);
}

std::string FieldBytesText(TextPolicy texts, const void* field, size_t width, size_t limit) {
    const char* text = static_cast<const char*>(field);
    return Printable(texts, Trimmed(std::string(text, std::find(text, text + width, '\0'))), limit);
}

std::string Utf16Text(TextPolicy texts, const void* field, size_t bytes, bool bigEndian,
                      size_t limit) {
    // Wrapping the bytes as a source lets the Reader form do the decoding, with offsets counted
    // from the field's start.
    MemorySource source(static_cast<const uint8_t*>(field), bytes);
    Reader reader(source);
    return Utf16Text(texts, reader, 0, bytes, bigEndian, limit);
}

std::string Utf16Text(TextPolicy texts, Reader& file, uint64_t offset, size_t bytes, bool bigEndian,
                      size_t limit) {
    std::u16string text;
    // Only whole units are read: with 5 bytes, those at 0 and 2, the odd last byte being left out.
    // A field running past the end of the file gives the units before it.
    for (size_t i = 0; i + 1 < bytes && file.Has(offset + i, 2); i += 2) {
        uint16_t c = file.U16(offset + i, bigEndian);
        if (c == 0) break;
        text += static_cast<char16_t>(c);
    }
    size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return "";
    return AnsiText(texts, text.substr(first, text.find_last_not_of(u' ') - first + 1), limit);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool NumberField(Reader& file, uint64_t offset, size_t width, int base, uint64_t& value) {
    std::vector<uint8_t> bytes = file.Block(offset, width);
    // A field the file cuts short is refused, not parsed from the bytes that are left.
    return bytes.size() == width && NumberFieldBytes(bytes.data(), width, base, value);
}

bool NumberFieldBytes(const void* field, size_t width, int base, uint64_t& value) {
    const uint8_t* bytes = static_cast<const uint8_t*>(field);
    value = 0;
    bool digits = false;
    for (const uint8_t* at = bytes; at < bytes + width; ++at) {
        uint8_t c = *at;
        // Blanks are skipped only before the first digit; after it, whatever is not a digit of the
        // base ends the number. Octal " 644 " goes 6, 52, 420.
        if (c == ' ' && !digits) continue;
        if (c < '0' || c >= '0' + base) break;
        // Checked before multiplying, with room for a digit of 9, so the next line cannot wrap. In
        // base 10 the largest number accepted is 18446744073709551609. On this failure `value`
        // keeps the digits read so far.
        if (value > (UINT64_MAX - 9) / base) return false;
        value = value * base + (c - '0');
        digits = true;
    }
    return digits;
}

}  // namespace qvrc

namespace qvrc {

std::string GuidText(Reader& file, uint64_t offset) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  file.U32(offset), file.U16(offset + 4), file.U16(offset + 6), file.U8(offset + 8),
                  file.U8(offset + 9), file.U8(offset + 10), file.U8(offset + 11),
                  file.U8(offset + 12), file.U8(offset + 13), file.U8(offset + 14),
                  file.U8(offset + 15));
    return text;
}

std::string UuidText(const uint8_t (&uuid)[16], HexCase letters) {
    const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[uuid[i] >> 4];
        text += digits[uuid[i] & 15];
    }
    return text;
}

std::string GuidText(const uint8_t (&guid)[16]) {
    MemorySource source(guid, sizeof guid);
    Reader reader(source);
    return GuidText(reader, 0);
}

// Civil date from days since 1970-01-01, for any 64-bit count of seconds.
std::string UtcTime(uint64_t seconds) {
    int64_t days = static_cast<int64_t>(seconds / 86400);
    uint32_t rest = static_cast<uint32_t>(seconds % 86400);
    // Days are counted from 1 March of year 0, so a leap day falls at the end of its year; an era
    // is 400 years, or 146097 days. The count is never negative, so plain division finds the era.
    int64_t z = days + 719468, era = z / 146097;
    int64_t dayOfEra = z - era * 146097;
    // Leap days are taken out before dividing by 365. For 1970-01-01, day 135080 of era 4 gives
    // year 369.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0: day 306 of that year gives 10, which is January, day 1.
    int64_t mp = (5 * dayOfYear + 2) / 153;
    int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year: 369 + 1600 + 1 = 1970.
    int64_t year = yearOfEra + era * 400 + (month <= 2);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02u:%02u:%02u UTC",
                  static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), rest / 3600, rest / 60 % 60, rest % 60);
    return text;
}

}  // namespace qvrc
