// WebAssembly's text format (.wat): a text file whose first form is a module.
#pragma once

#include <cstdint>
#include <vector>

namespace qvrc {

// Whether the text, past blanks and comments, opens with "(module".
bool IsWebAssemblyText(const std::vector<uint8_t>& text);

}  // namespace qvrc
