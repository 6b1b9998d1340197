// Text in 8-bit and double-byte code pages: which script and which likely
// encoding, from the distribution of the bytes above ASCII.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvrc {

// "Cyrillic 8-bit text, likely windows-1251", ...; empty when the high
// bytes match no code page well enough to say.
std::string CodePageText(const std::vector<uint8_t>& sample);

}  // namespace qvrc
