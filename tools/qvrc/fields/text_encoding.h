// Text from a file, and UTF-8 from the rules file, shown in the system's
// ANSI code page: the Windows layer supplies the conversion from UTF-16
// (ansi_windows.h), the POSIX one UTF-8; plain builds use Latin-1. Either
// way, characters the code page cannot hold become '?'. Texts of files in
// other encodings (UTF-8, Latin-1, windows-1252) are decoded to UTF-16
// first, so that every name from a file goes the one way.
#pragma once

#include <string>

#include "fields/text_policy.h"

namespace qvrc {

using Utf16ToAnsiFunction = std::string (*)(const std::u16string& text);

void UseUtf16ToAnsi(Utf16ToAnsiFunction convert);

// Converted, control characters made '?', cut to `limit` characters with
// "..."; when texts are kept whole (text_policy.h), UTF-8 and not cut.
std::string AnsiText(TextPolicy texts, const std::u16string& text, size_t limit);
// UTF-8 text of the user's (a rule's name) as the texts are shown: in the
// system's code page for the printed lines, as it is when kept whole.
std::string Utf8Text(TextPolicy texts, const std::string& utf8);

// How a text in a file encodes its characters, as its format says or its
// bytes show.
enum class TextCoding {
    Ascii,  // bytes above ASCII are of a code page not known: each shown as '?'
    Utf8,   // a byte that breaks UTF-8 shown as '?'
    Latin1,
    Windows1252,
    Utf16Le,
    Utf16Be,
};

// `bytes` of a file, decoded as `coding` says and shown as AnsiText shows
// UTF-16.
std::string FileText(TextPolicy texts, const std::string& bytes, TextCoding coding, size_t limit);

// UTF-8 for bytes that are well-formed UTF-8 and hold a character beyond
// ASCII, Ascii otherwise: for texts whose format names no encoding.
TextCoding Utf8OrAscii(const std::string& bytes);

}  // namespace qvrc
