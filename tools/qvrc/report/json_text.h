// Text for JSON: strings quoted and escaped, and bytes that are not UTF-8
// made visible without being lost.
#pragma once

#include <cstdint>
#include <string>

namespace qvrc {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& bytes);

// `bytes` as a JSON string in double quotes: `"`, `\` and control
// characters escaped, well-formed UTF-8 kept as it is, every byte that is
// not part of it replaced by U+FFFD (a JSON string holds characters, not
// bytes; callers that must keep the bytes add them with HexText).
std::string JsonString(const std::string& bytes);

// Lower-case hex of every byte, "2f746d70".
std::string HexText(const std::string& bytes);

// True when every surrogate in `text` is one of a pair.
bool IsUtf16(const std::u16string& text);
// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace qvrc
