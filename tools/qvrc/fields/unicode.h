// UTF-8 and UTF-16: checked, and converted the one into the other, for
// names read from files and systems that must stay text.
#pragma once

#include <cstddef>
#include <string>

namespace qvrc {

constexpr char UTF8_REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at `at`, or 0 if none
// starts there (overlong forms and surrogates are not well-formed).
size_t Utf8SequenceLength(const std::string& bytes, size_t at);
// True when `bytes` is well-formed UTF-8 throughout.
bool IsUtf8(const std::string& bytes);

// True when every surrogate in `text` is one of a pair.
bool IsUtf16(const std::u16string& text);
// A character, not a surrogate and at most U+10FFFF, as UTF-8 after `out`.
void AppendUtf8(char32_t code, std::string& out);
// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);
// UTF-8 as UTF-16 code units; a byte that starts no well-formed sequence
// becomes `unknown`, U+FFFD unless another is given.
std::u16string Utf8ToUtf16(const std::string& bytes, char16_t unknown = 0xFFFD);
// The code point of the well-formed sequence of `length` bytes at `at`.
char32_t Utf8CodePoint(const std::string& bytes, size_t at, size_t length);

}  // namespace qvrc
