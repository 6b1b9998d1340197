// EBCDIC text, as the XML read in it needs: the characters that all EBCDIC
// code pages put in the same places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvrc {

// "<?xml" in EBCDIC, as an XML document in it begins.
constexpr char EBCDIC_XML_START[] = "\x4C\x6F\xA7\x94\x93";

// The bytes as ASCII: letters, digits, blanks, line ends and the common
// punctuation; anything else as '?'.
std::string EbcdicToAscii(const std::vector<uint8_t>& bytes);

}  // namespace qvrc
