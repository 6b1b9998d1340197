// A path's full form, and the rule both Windows programs of the tools follow
// to open a file by any path: paths of MAX_PATH characters and more open
// only in their extended-length form, which must be absolute (\\?\C:\... or
// \\?\UNC\server\share\...); shorter ones, and paths already in the
// extended or device form (\\.\), are left as given.
#pragma once

#include <windows.h>

#include <string>

// `path` made absolute as the system does it; false when it cannot be.
inline bool FullPath(const std::wstring& path, std::wstring& full) {
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return false;
    full.assign(needed, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return false;
    full.resize(length);
    return true;
}

inline std::wstring OpenablePath(const std::wstring& path) {
    const std::wstring EXTENDED = L"\\\\?\\", DEVICE = L"\\\\.\\", UNC = L"\\\\";
    if (path.rfind(EXTENDED, 0) == 0 || path.rfind(DEVICE, 0) == 0) return path;
    std::wstring full;
    if (!FullPath(path, full)) return path;
    if (full.size() < MAX_PATH || full.rfind(DEVICE, 0) == 0) return path;
    if (full.rfind(UNC, 0) == 0) return EXTENDED + L"UNC\\" + full.substr(UNC.size());
    return EXTENDED + full;
}
