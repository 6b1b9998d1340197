#include "fields/text_encoding.h"

#include "fields/unicode.h"

namespace qvrc {
namespace {

std::string Latin1(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x100 ? static_cast<char>(c) : '?';
    return out;
}

Utf16ToAnsiFunction converter = Latin1;

}  // namespace

void UseUtf16ToAnsi(Utf16ToAnsiFunction convert) { converter = convert ? convert : Latin1; }

std::string AnsiText(TextPolicy texts, const std::u16string& text, size_t limit) {
    limit = TextLimit(texts, limit);
    std::string shown;
    for (char c : texts == TextPolicy::Whole ? Utf16ToUtf8(text) : converter(text)) {
        if (shown.size() >= limit) return shown + "...";
        unsigned char u = static_cast<unsigned char>(c);
        shown += u < 0x20 || u == 0x7F ? '?' : c;
    }
    return shown;
}

std::string Utf8Text(TextPolicy texts, const std::string& utf8) {
    return texts == TextPolicy::Whole ? utf8 : converter(Utf8ToUtf16(utf8));
}

}  // namespace qvrc
