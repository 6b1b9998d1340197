// Text for JSON: strings quoted and escaped, and bytes that are not UTF-8
// made visible without being lost.
#pragma once

#include <string>

namespace qvrc {

// `bytes` as a JSON string in double quotes: `"`, `\` and control
// characters escaped, well-formed UTF-8 kept as it is, every byte that is
// not part of it replaced by U+FFFD (a JSON string holds characters, not
// bytes; callers that must keep the bytes add them with HexText,
// fields/text.h).
std::string JsonString(const std::string& bytes);

}  // namespace qvrc
