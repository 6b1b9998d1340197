// WebAssembly's text format (.wat): a text file whose first form is a module.
#pragma once

#include <string>

namespace qvrc {

// Whether the text, past blanks and comments, opens with "(module".
bool IsWebAssemblyText(const std::string& text);

}  // namespace qvrc
