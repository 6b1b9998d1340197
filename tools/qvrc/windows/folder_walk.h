// FILE and FOLDER arguments on Windows as the files to scan: a FILE as
// given, a FOLDER's files at every depth, in byte order of their UTF-8
// paths, each handed on as the walk comes to it (each folder is listed and
// ordered on its own, so the walk holds the names of the folders on its way
// down, not the tree's). Folders that are reparse points (junctions, links, mounted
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

// One name a folder lists, keyed where its paths fall in the order of
// their UTF-8 text: a file by its name, a folder by its name and the
// separator, which its own paths begin with. A folder that cannot be
// listed is one path, its own, and is keyed by its name.
struct Listed {
    std::wstring name;
    bool folder;
    std::string key;
};

inline void SortByKey(std::vector<Listed>& listed) {
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
}

// Whether a name of `listed` (in key order) lies between the folder
// `name` and `name` and the separator: then whether that folder can be
// listed decides where it falls, so it is tried before its place is known.
inline bool SomethingBetween(const std::vector<Listed>& listed, const std::string& name) {
    auto at = std::upper_bound(listed.begin(), listed.end(), name,
                               [](const std::string& n, const Listed& l) { return n < l.key; });
    return at != listed.end() && at->key.size() > name.size() &&
           at->key.compare(0, name.size(), name) == 0 && at->key[name.size()] < '\\';
}

// Whether the folder at `path` can be listed.
inline bool Listable(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileExW(OpenablePath(Joined(path, L"*")).c_str(), FindExInfoBasic,
                                      &entry, FindExSearchNameMatch, nullptr, 0);
    if (listing != INVALID_HANDLE_VALUE) FindClose(listing);
    return listing != INVALID_HANDLE_VALUE || GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The names a folder lists, in the order of their paths.
inline std::vector<Listed> Ordered(const std::wstring& folder, HANDLE listing,
                                   WIN32_FIND_DATAW& entry) {
    std::vector<Listed> listed;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        DWORD attributes = entry.dwFileAttributes;
        bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        std::string key = Shown(name).text;
        listed.push_back({name, isFolder, isFolder ? key + "\\" : key});
    } while (FindNextFileW(listing, &entry));
    SortByKey(listed);
    std::vector<size_t> unlistable;
    for (size_t i = 0; i < listed.size(); ++i) {
        const Listed& item = listed[i];
        if (item.folder && SomethingBetween(listed, item.key.substr(0, item.key.size() - 1)) &&
            !Listable(Joined(folder, item.name.c_str())))
            unlistable.push_back(i);
    }
    for (size_t i : unlistable) listed[i].key.pop_back();
    if (!unlistable.empty()) SortByKey(listed);
    return listed;
}

template <typename Feed>
bool WalkFolder(const std::wstring& folder, Feed& feed) {
    WIN32_FIND_DATAW entry;
    HANDLE listing =
        FindFirstFileExW(OpenablePath(Joined(folder, L"*")).c_str(), FindExInfoBasic, &entry,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        std::string problem = "cannot list (" + SystemErrorText(error) + ")";
        // An empty drive's root has no entries at all, not even "." and "..".
        return error == ERROR_FILE_NOT_FOUND || feed.Add({folder, Shown(folder), problem, true});
    }
    std::vector<Listed> listed = Ordered(folder, listing, entry);
    FindClose(listing);
    for (const Listed& item : listed) {
        std::wstring path = Joined(folder, item.name.c_str());
        bool going = item.folder ? WalkFolder(path, feed) : feed.Add({path, Shown(path), "", true});
        if (!going) return false;
    }
    return true;
}

}  // namespace walk_detail

// The files of one argument, handed to `feed` (Add(WalkEntry&&), false
// once it wants no more) as the walk comes to them; false when it stopped.
template <typename Feed>
bool Walk(const std::wstring& argument, Feed& feed) {
    DWORD attributes = GetFileAttributesW(OpenablePath(argument).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return feed.Add({argument, walk_detail::Shown(argument), ""});
    return walk_detail::WalkFolder(argument, feed);
}

}  // namespace qvrc
