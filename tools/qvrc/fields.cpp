/*
 * Reads fixed-width text, numbers and GUIDs out of a file and words them for the report. The text
 * helpers build on one another: bytes are cut at the first NUL, stripped of outer blanks and then
 * passed through Printable with a length limit.
 */
#include "fields.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "report.h"

namespace qvrc {

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string SizeText(uint64_t bytes) {
    static const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) return Plural(bytes, "byte");
    double value = static_cast<double>(bytes);
    // Values under 1024 have returned already, so the loop runs at least once and `unit` ends as a
    // valid index. 1536 gives "1.5 KiB", 2048 gives "2 KiB".
    int unit = -1;
    while (value >= 1024 && unit < 5) value /= 1024, ++unit;
    char text[32];
    if (value == static_cast<double>(static_cast<uint64_t>(value)))
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(value), units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string TextBeforeNul(Reader& file, uint64_t offset, size_t limit) {
    std::vector<uint8_t> bytes = file.Block(offset, limit);
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
}

std::string FieldText(Reader& file, uint64_t offset, size_t width, size_t limit) {
    return Printable(Trimmed(TextBeforeNul(file, offset, width)), limit);
}

std::string Utf16Text(Reader& file, uint64_t offset, size_t bytes, bool bigEndian, size_t limit) {
    std::string text;
    // An odd last byte is ignored, and text cut off by the end of the file keeps what was read.
    for (size_t i = 0; i + 1 < bytes && file.Has(offset + i, 2); i += 2) {
        uint16_t c = file.U16(offset + i, bigEndian);
        if (c == 0) break;
        text += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return Printable(Trimmed(text), limit);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Works for bases up to 10. Leading blanks are skipped and the first other non-digit ends the
// number: "  644 " in base 8 gives 420. A field without digits fails.
bool NumberField(Reader& file, uint64_t offset, size_t width, int base, uint64_t& value) {
    std::vector<uint8_t> bytes = file.Block(offset, width);
    if (bytes.size() < width) return false;
    value = 0;
    bool digits = false;
    for (uint8_t c : bytes) {
        if (c == ' ' && !digits) continue;
        if (c < '0' || c >= '0' + base) break;
        // Leaves room for one more digit of up to 9, so the next step cannot wrap.
        if (value > (UINT64_MAX - 9) / base) return false;
        value = value * base + (c - '0');
        digits = true;
    }
    return digits;
}

}  // namespace qvrc

namespace qvrc {

std::string GuidText(Reader& file, uint64_t offset) {
    // The text takes 36 characters and its NUL.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", file.U32(offset),
                  file.U16(offset + 4), file.U16(offset + 6), file.U8(offset + 8), file.U8(offset + 9),
                  file.U8(offset + 10), file.U8(offset + 11), file.U8(offset + 12), file.U8(offset + 13),
                  file.U8(offset + 14), file.U8(offset + 15));
    return text;
}

}  // namespace qvrc
