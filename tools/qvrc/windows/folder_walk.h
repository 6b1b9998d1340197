// FILE and FOLDER arguments on Windows as the files to scan: a FILE as
// given, a FOLDER's files at every depth, in byte order of their UTF-8
// paths. Folders that are reparse points (junctions, links, mounted
// volumes) are not entered, so no walk loops; a FOLDER named on the command
// line is entered whatever it is. What a folder holds that opens as no file
// (a FIFO, a socket or a device under Wine) is left out when it is opened:
// the listing does not tell it from a file.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fields/unicode.h"
#include "output/json_output.h"
#include "windows/file_source.h"

namespace qvrc {

struct WalkEntry {
    std::wstring path;
    JsonPath shown;
    std::string problem;    // why a folder could not be listed; empty for a file
    bool inFolder = false;  // found in a FOLDER, not named
};

namespace walk_detail {

// UTF-8 and, when the name holds an unpaired surrogate, its UTF-16LE bytes.
inline JsonPath Shown(const std::wstring& path) {
    std::u16string units(path.begin(), path.end());
    if (IsUtf16(units)) return {Utf16ToUtf8(units), ""};
    std::string raw(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    return {Utf16ToUtf8(units), raw};
}

inline std::wstring Joined(const std::wstring& folder, const wchar_t* name) {
    bool ends = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    return ends ? folder + name : folder + L"\\" + name;
}

inline void WalkFolder(const std::wstring& folder, std::vector<WalkEntry>& found) {
    WIN32_FIND_DATAW entry;
    HANDLE listing =
        FindFirstFileExW(OpenablePath(Joined(folder, L"*")).c_str(), FindExInfoBasic, &entry,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        std::string problem = "cannot list (" + SystemErrorText(error) + ")";
        // An empty drive's root has no entries at all, not even "." and "..".
        if (error != ERROR_FILE_NOT_FOUND) found.push_back({folder, Shown(folder), problem, true});
        return;
    }
    std::vector<std::wstring> folders;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = Joined(folder, entry.cFileName);
        DWORD attributes = entry.dwFileAttributes;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            found.push_back({path, Shown(path), "", true});
        else if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            folders.push_back(path);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    for (const std::wstring& path : folders) WalkFolder(path, found);
}

}  // namespace walk_detail

// The files of one argument, appended to `found`.
inline void Walk(const std::wstring& argument, std::vector<WalkEntry>& found) {
    DWORD attributes = GetFileAttributesW(OpenablePath(argument).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        found.push_back({argument, walk_detail::Shown(argument), ""});
        return;
    }
    size_t first = found.size();
    walk_detail::WalkFolder(argument, found);
    std::sort(found.begin() + first, found.end(), [](const WalkEntry& a, const WalkEntry& b) {
        return a.shown.text != b.shown.text ? a.shown.text < b.shown.text : a.path < b.path;
    });
}

}  // namespace qvrc
