// UTF-16 text from a file, and UTF-8 from the rules file, shown in the
// system's ANSI code page: the Windows layer supplies the conversion
// (ansi_windows.h), the POSIX one UTF-8; plain builds use Latin-1. Either
// way, characters the code page cannot hold become '?'.
#pragma once

#include <string>

#include "fields/text_policy.h"

namespace qvrc {

using Utf16ToAnsiFunction = std::string (*)(const std::u16string& text);

void UseUtf16ToAnsi(Utf16ToAnsiFunction convert);

// Converted, control characters made '?', cut to `limit` bytes with "...";
// when texts are kept whole (text_policy.h), UTF-8 and not cut.
std::string AnsiText(TextPolicy texts, const std::u16string& text, size_t limit);
// UTF-8 text of the user's (a rule's name) as the texts are shown: in the
// system's code page for the printed lines, as it is when kept whole.
std::string Utf8Text(TextPolicy texts, const std::string& utf8);

}  // namespace qvrc
