// Fresh folders holding a copy of the built module and, where asked, a
// scanner at qvr\qvrc.exe beside it. Wide calls with the \\?\ prefix so that
// folders past MAX_PATH can be made and removed too, and names (UTF-8 here)
// in any script.
#pragma once

#include <windows.h>

#include <string>

#include "test_paths.h"

// Test paths are UTF-8 (most are ASCII), whatever the ANSI code page.
inline std::wstring Wide(const std::string& text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
    return wide;
}

inline std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

inline std::wstring Long(const std::string& path) { return L"\\\\?\\" + Wide(path); }

inline void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(Long(folder + "*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            std::string child = folder + Utf8(name);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child + "\\");
            else
                DeleteFileW(Long(child).c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(Long(folder).c_str());
}

// A folder of the test's own under the temporary folder, removed at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId()) + "\\";
        RemoveTree(path_);
        CreateDirectoryW(Long(path_).c_str(), nullptr);
    }
    ~TempFolder() { RemoveTree(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Makes `folder` (and its parents below an existing one) and returns it.
inline std::string MakeFolder(const std::string& folder) {
    for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1))
        CreateDirectoryW(Long(folder.substr(0, at)).c_str(), nullptr);
    return folder;
}

// A file of `bytes` at `path` (UTF-8, any script, past MAX_PATH too).
inline bool WriteTestFile(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool whole =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return whole;
}

inline bool CopyFromBuild(const std::string& builtName, const std::string& target) {
    return CopyFileW(Long(BinaryFolder() + builtName).c_str(), Long(target).c_str(), FALSE);
}

// The module in `folder`, with a scanner beside it when asked: by default
// the stand-in that reports what it received.
inline void LayOutModule(const std::string& folder, bool withScanner,
                         const std::string& scanner = "stand_in_scanner.exe") {
    MakeFolder(folder);
    CopyFromBuild("QVR_Hem.hem", folder + "QVR_Hem.hem");
    if (!withScanner) return;
    MakeFolder(folder + "qvr\\");
    CopyFromBuild(scanner, folder + "qvr\\qvrc.exe");
}

// As a host loads it: by its plain path, or with the prefix past MAX_PATH.
inline HMODULE LoadModuleIn(const std::string& folder) {
    std::wstring path = Wide(folder + "QVR_Hem.hem");
    if (path.size() < MAX_PATH) return LoadLibraryW(path.c_str());
    return LoadLibraryW((L"\\\\?\\" + path).c_str());
}
