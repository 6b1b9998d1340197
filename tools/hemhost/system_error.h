// The platform's errors as hemhost says them: in words, never as numbers.
#pragma once

#include <windows.h>

#include <string>

// Our words for the errors a user meets most, else the system's own text.
std::string ErrorWords(DWORD error);

// `text` in the ANSI code page, for printing; a character with no form
// there shows as '?'.
std::string Printable(const std::wstring& text);
