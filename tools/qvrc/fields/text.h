// The words parsers, rules and output make of values: numbers in hex,
// counts with their noun, names joined and cut to fit a line as the text
// policy says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/text_policy.h"

namespace qvrc {

std::string Hex(uint64_t value);                       // "0x1F"
std::string HexText(const std::string& bytes);         // lower-case hex of every byte, "2f746d70"
std::string Plural(uint64_t count, const char* noun);  // "1 entry", "2 entries"
// Names joined by blanks, cut with "..." before the line grows past `limit`.
std::string JoinLimited(TextPolicy texts, const std::vector<std::string>& names, size_t limit,
                        const char* separator = " ");
// `start`, ` by "signer" (issuer "CA")` (each part left out when its name
// is empty) and `tail`, the longer name cut first to keep within `length`.
std::string SignerLine(TextPolicy texts, const std::string& start, std::string signer,
                       std::string issuer, const std::string& tail, size_t length);
// Printable text of up to `limit` characters; other bytes shown as '?'.
std::string Printable(TextPolicy texts, const std::string& text, size_t limit);
// ASCII letters in lower case, for names compared without case.
std::string Lower(std::string text);

}  // namespace qvrc
