// Text between the scanner's UTF-8 and the system's wide and code-page
// strings.
#pragma once

#include <windows.h>

#include <string>

namespace qvrc {

inline std::wstring Widen(UINT codePage, const std::string& text) {
    int size = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 0 ? size : 1, L'\0');
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

inline std::string Narrow(UINT codePage, const std::wstring& text) {
    // Into the system's code page, characters it lacks as '?' (no
    // look-alikes); UTF-8 takes neither flags nor a default character.
    bool ansi = codePage == CP_ACP;
    DWORD flags = ansi ? WC_NO_BEST_FIT_CHARS : 0;
    const char* unmappable = ansi ? "?" : nullptr;
    int size =
        WideCharToMultiByte(codePage, flags, text.c_str(), -1, nullptr, 0, unmappable, nullptr);
    std::string narrow(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(codePage, flags, text.c_str(), -1, narrow.data(), size, unmappable,
                        nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

}  // namespace qvrc
