/*
 * Turns text from a file, or the user's own UTF-8, into the string that is shown. FileText first
 * decodes the bytes to UTF-16 by their coding, then AnsiText replaces control characters, cuts at
 * the limit and converts. The last step goes through one replaceable function, shared by the whole
 * program, unless texts are kept whole, when UTF-8 is made instead.
 */
#include "fields/text_encoding.h"

#include "fields/unicode.h"

namespace qvrc {
namespace {

constexpr char16_t UNKNOWN = u'?';

std::string Latin1(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x100 ? static_cast<char>(c) : '?';
    return out;
}

// Not guarded by a lock, so it should be set before other threads convert text.
Utf16ToAnsiFunction converter = Latin1;

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// windows-1252's characters at 0x80-0x9F (0: none there).
constexpr char16_t WINDOWS_1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::u16string Decoded(const std::string& bytes, TextCoding coding) {
    std::u16string text;
    if (coding == TextCoding::Utf8) return Utf8ToUtf16(bytes, UNKNOWN);
    if (coding == TextCoding::Utf16Le || coding == TextCoding::Utf16Be) {
        bool big = coding == TextCoding::Utf16Be;
        // Stops before an odd last byte, which is dropped.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            unsigned char a = static_cast<unsigned char>(bytes[i]),
                          b = static_cast<unsigned char>(bytes[i + 1]);
            text += static_cast<char16_t>(big ? a << 8 | b : b << 8 | a);
        }
        return text;
    }
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        char16_t shown = u;
        if (u >= 0x80 && coding == TextCoding::Ascii) shown = UNKNOWN;
        // In windows-1252, 0x80 becomes U+20AC and the unassigned 0x81 becomes '?'; as Latin-1
        // both stay control characters, which AnsiText replaces later.
        if (u >= 0x80 && u < 0xA0 && coding == TextCoding::Windows1252)
            shown = WINDOWS_1252_HIGH[u - 0x80] ? WINDOWS_1252_HIGH[u - 0x80] : UNKNOWN;
        text += shown;
    }
    return text;
}

}  // namespace

// Null restores Latin1, so the converter can be called without a check.
void UseUtf16ToAnsi(Utf16ToAnsiFunction convert) { converter = convert ? convert : Latin1; }

std::string AnsiText(TextPolicy texts, const std::u16string& text, size_t limit) {
    limit = TextLimit(texts, limit);
    std::u16string shown;
    size_t characters = 0;
    bool cut = false;
    for (size_t i = 0; i < text.size(); ++i, ++characters) {
        // Tested only while input remains, so a text of exactly `limit` characters gets no "...".
        // The dots come on top of the limit.
        if (characters >= limit) {
            cut = true;
            break;
        }
        // A character of two units stays whole; control characters become '?'.
        bool pair = IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
        shown += IsControl(text[i]) ? UNKNOWN : text[i];
        // The extra step over the low surrogate makes a pair count as one character.
        if (pair) shown += text[++i];
    }
    std::string out = texts == TextPolicy::Whole ? Utf16ToUtf8(shown) : converter(shown);
    return cut ? out + "..." : out;
}

std::string FileText(TextPolicy texts, const std::string& bytes, TextCoding coding, size_t limit) {
    return AnsiText(texts, Decoded(bytes, coding), limit);
}

TextCoding Utf8OrAscii(const std::string& bytes) {
    bool beyondAscii = false;
    for (char c : bytes) beyondAscii |= static_cast<unsigned char>(c) >= 0x80;
    // Malformed text falls back to Ascii, so each of its high bytes is later shown as '?'.
    return beyondAscii && IsUtf8(bytes) ? TextCoding::Utf8 : TextCoding::Ascii;
}

std::string Utf8Text(TextPolicy texts, const std::string& utf8) {
    // Unlike AnsiText, this neither cuts nor replaces control characters.
    return texts == TextPolicy::Whole ? utf8 : converter(Utf8ToUtf16(utf8));
}

}  // namespace qvrc
