// The Windows layer's UTF-16 conversion: the ANSI code page, '?' for what
// it cannot hold (no best-fit look-alikes). Included through windows_layer.h, it
// puts itself in use before main runs.
#pragma once

#include <windows.h>

#include <string>

#include "fields/text_encoding.h"

namespace qvrc {

inline std::string WindowsUtf16ToAnsi(const std::u16string& text) {
    if (text.empty()) return "";
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
    int length = static_cast<int>(text.size());
    bool utf8 = GetACP() == CP_UTF8;  // takes neither flags nor a default character
    DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* unknown = utf8 ? nullptr : "?";
    int size = WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, unknown, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, flags, wide, length, out.data(), size, unknown, nullptr);
    return out;
}

inline const bool WINDOWS_ANSI_IN_USE = (UseUtf16ToAnsi(WindowsUtf16ToAnsi), true);

}  // namespace qvrc
