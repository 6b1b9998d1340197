// The user's rules file on Windows: qvrc.rules beside the scanner's own
// file, read whole when it is there and not too large. A rules file that is
// there but cannot be read is said, with why, rather than passed over: its
// rules would silently not apply.
#pragma once

#include <windows.h>

#include <string>

#include "core/not_a_file.h"
#include "rules/rules.h"
#include "windows/file_source.h"
#include "windows/system_errors.h"

namespace qvrc {

constexpr DWORD USER_RULES_MAX = 1 << 20;  // a larger file is not rules

namespace user_rules {

inline bool NotFound(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Why `file` holds no rules to read, or empty when its `size` bytes may be.
// A disk handle to a path without attributes is a device (a block device
// under Wine).
inline std::string Unreadable(HANDLE file, DWORD attributes, LARGE_INTEGER& size) {
    if (GetFileType(file) != FILE_TYPE_DISK || attributes == INVALID_FILE_ATTRIBUTES)
        return RULES_NOT_A_FILE;
    if (!GetFileSizeEx(file, &size)) return SystemErrorText(GetLastError());
    if (size.QuadPart > USER_RULES_MAX)
        return "larger than " + std::to_string(USER_RULES_MAX >> 10) + " KiB";
    return "";
}

inline std::string ReadWhole(HANDLE file, LARGE_INTEGER size, std::string& reason) {
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!text.empty() &&
        !ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr))
        reason = SystemErrorText(GetLastError());
    else if (got != text.size())
        reason = "it shrank while it was read";
    return reason.empty() ? text : "";
}

// The rules file's bytes from an open handle, or empty with the reason.
inline std::string ReadOpen(const std::wstring& path, DWORD attributes, std::string& reason) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        bool link =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if (NotFound(error) && link)
            reason = A_LINK_TO_NOTHING;
        else
            reason = error == NO_SUCH_DEVICE ? RULES_NOT_A_FILE : SystemErrorText(error);
        return "";
    }
    LARGE_INTEGER size = {};
    reason = Unreadable(file, attributes, size);
    std::string text = reason.empty() ? ReadWhole(file, size, reason) : "";
    CloseHandle(file);
    return text;
}

}  // namespace user_rules

// The file's bytes, or empty when there is none; `problem` says why a file
// that is there was not read: "qvrc.rules not read: a directory".
inline std::string ReadUserRules(std::string& problem) {
    wchar_t own[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "";
    std::wstring path(own, length);
    path = path.substr(0, path.find_last_of(L'\\') + 1) +
           std::wstring(USER_RULES_FILE, USER_RULES_FILE + sizeof USER_RULES_FILE - 1);
    DWORD attributes = GetFileAttributesW(path.c_str());
    DWORD error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    std::string reason, text;
    if (user_rules::NotFound(error)) {
        if (!ListedButMissing(path)) return "";  // no rules file: nothing to say
        reason = A_LINK_TO_NOTHING;
    } else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = A_DIRECTORY;
    } else {
        text = user_rules::ReadOpen(path, attributes, reason);
    }
    if (!reason.empty()) problem = std::string(USER_RULES_FILE) + " not read: " + reason;
    return text;
}

}  // namespace qvrc
