#include "file_path.h"

#include <windows.h>

#include "host/interface_limits.h"

bool ResolveFile(const std::string& file, std::string& fullPath, std::string& problem) {
    DWORD attributes = GetFileAttributesA(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return problem = "no such file: " + file, false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return problem = "not a file: " + file, false;
    char path[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(file.c_str(), sizeof path, path, nullptr);
    if (length == 0 || length >= sizeof path) return problem = "cannot resolve " + file, false;
    if (length > GATE_FILE_PATH_MAX)
        return problem = "the file's path is longer than " + std::to_string(GATE_FILE_PATH_MAX) +
                         " characters: " + file,
               false;
    fullPath.assign(path, length);
    return true;
}
