// The platform's errors as hemhost says them: in words, never as numbers.
#pragma once

#include <windows.h>

#include <string>

// Our words for the errors a user meets most, else the system's own text.
std::string ErrorWords(DWORD error);

// `text` in the ANSI code page, for printing; a character with no form
// there shows as '?'. `inexact`, when given, tells whether the text lost
// any such character or could not be converted at all.
std::string Printable(const std::wstring& text, bool* inexact = nullptr);
