#include "file_path.h"

#include <windows.h>

#include "host/interface_limits.h"
#include "system_error.h"
#include "tools/common/long_path.h"

namespace {

// False when some character has no form in the ANSI code page.
bool Narrow(const std::wstring& text, std::string& narrow) {
    bool inexact = false;
    narrow = Printable(text, &inexact);
    return !inexact;
}

// Opened and closed again: a file that exists but that the module's scanner
// could not read is refused here, with the reason.
DWORD TryOpen(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

}  // namespace

bool ResolveFile(const std::wstring& wideFile, std::string& fullPath, std::string& problem) {
    const std::string file = Printable(wideFile);
    std::wstring full;
    if (!FullPath(wideFile, full)) return problem = "cannot resolve " + file, false;
    std::wstring openable = OpenablePath(full);
    DWORD attributes = GetFileAttributesW(openable.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return problem = ErrorWords(GetLastError()) + ": " + file, false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return problem = "not a file: " + file, false;
    if (DWORD error = TryOpen(openable)) return problem = ErrorWords(error) + ": " + file, false;
    if (!Narrow(full, fullPath))
        return problem = "the file's path has characters outside the ANSI code page: " + file,
               false;
    if (fullPath.size() > GATE_FILE_PATH_MAX)
        return problem = "the file's path is longer than " + std::to_string(GATE_FILE_PATH_MAX) +
                         " characters: " + file,
               false;
    return true;
}
