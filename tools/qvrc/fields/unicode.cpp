/*
 * Checks and converts UTF-8 and UTF-16. Utf8SequenceLength is the single judge of well-formed
 * UTF-8: IsUtf8 and Utf8ToUtf16 step through the bytes by its result, and Utf8CodePoint decodes
 * only what it has accepted. Malformed input never stops a conversion; a replacement takes its
 * place.
 */
#include "fields/unicode.h"

namespace qvrc {
namespace {

constexpr char32_t SURROGATE_FIRST = 0xD800, SURROGATE_LAST = 0xDFFF;
constexpr char32_t LOW_SURROGATE_FIRST = 0xDC00;
constexpr char32_t UNICODE_LAST = 0x10FFFF;

}  // namespace

void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // The lead byte holds the high bits, the next the low six: U+00E9 gives C3 A9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// `at` must lie within `bytes`, since the lead byte is read unchecked.
size_t Utf8SequenceLength(const std::string& bytes, size_t at) {
    unsigned char lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return 1;
    // 0x80-0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms, so none
    // of them can lead.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > bytes.size()) return 0;
    // Keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
    char32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs each length, indexed by length. E0 80 AF decodes to 0x2F, below
    // 0x800, and is refused as overlong.
    static const char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[length] || code > UNICODE_LAST) return 0;
    if (code >= SURROGATE_FIRST && code <= SURROGATE_LAST) return 0;
    return length;
}

bool IsUtf8(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool IsUtf16(const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        bool high = text[i] >= SURROGATE_FIRST && text[i] < LOW_SURROGATE_FIRST;
        bool low = text[i] >= LOW_SURROGATE_FIRST && text[i] <= SURROGATE_LAST;
        bool pairs = high && i + 1 < text.size() && text[i + 1] >= LOW_SURROGATE_FIRST &&
                     text[i + 1] <= SURROGATE_LAST;
        if (low || (high && !pairs)) return false;
        // Skips the low half, which would otherwise be taken for an unpaired one.
        if (pairs) ++i;
    }
    return true;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        bool high = unit >= SURROGATE_FIRST && unit < LOW_SURROGATE_FIRST;
        bool low = unit >= LOW_SURROGATE_FIRST && unit <= SURROGATE_LAST;
        // Zero at the end is no low surrogate, so a trailing high one counts as unpaired.
        char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
        if (high && next >= LOW_SURROGATE_FIRST && next <= SURROGATE_LAST) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            AppendUtf8(0x10000 + ((unit - SURROGATE_FIRST) << 10) + (next - LOW_SURROGATE_FIRST),
                       out);
            ++i;
        } else if (high || low) {
            out += UTF8_REPLACEMENT;
        } else {
            AppendUtf8(unit, out);
        }
    }
    return out;
}

char32_t Utf8CodePoint(const std::string& bytes, size_t at, size_t length) {
    // One byte needs its own mask, as 0x7F >> 1 would drop bit 6 and turn 'A' (0x41) into 1.
    char32_t code = static_cast<unsigned char>(bytes[at]) & (length == 1 ? 0x7F : 0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    return code;
}

std::u16string Utf8ToUtf16(const std::string& bytes, char16_t unknown) {
    std::u16string out;
    for (size_t at = 0; at < bytes.size();) {
        size_t length = Utf8SequenceLength(bytes, at);
        char32_t code = length ? Utf8CodePoint(bytes, at, length) : unknown;
        // After a bad byte only that byte is skipped, so decoding resumes at the next: E2 82 41
        // gives two `unknown` and 'A'.
        at += length ? length : 1;
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            // The reverse of Utf16ToUtf8's sum: U+1F600 less 0x10000 is 0xF600, whose upper bits
            // 0x3D and lower ten 0x200 give D83D DE00.
            out += static_cast<char16_t>(SURROGATE_FIRST + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(LOW_SURROGATE_FIRST + ((code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

}  // namespace qvrc
