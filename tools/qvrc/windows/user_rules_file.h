// The user's rules file on Windows: qvrc.rules beside the scanner's own
// file, read whole when it is there and not too large.
#pragma once

#include <windows.h>

#include <string>

#include "core/scan.h"

namespace qvrc {

constexpr DWORD USER_RULES_MAX = 1 << 20;  // a larger file is not rules

// The file's text, or empty when there is none; `problem` says why a file
// that is there was not read.
inline std::string ReadUserRules(std::string& problem) {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "";
    std::wstring rules(path, length);
    rules = rules.substr(0, rules.find_last_of(L'\\') + 1) + L"qvrc.rules";
    HANDLE file = CreateFileW(rules.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart > USER_RULES_MAX) {
        problem = "qvrc.rules not read: larger than " + std::to_string(USER_RULES_MAX >> 10) + " KiB";
    } else {
        text.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!text.empty() && (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr) ||
                              got != text.size())) {
            problem = "qvrc.rules not read (error " + std::to_string(GetLastError()) + ")";
            text.clear();
        }
    }
    CloseHandle(file);
    return text;
}

}  // namespace qvrc
