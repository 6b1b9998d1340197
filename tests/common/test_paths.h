// Where the test programs find what the build put beside them.
#pragma once

#include <windows.h>

#include <string>

inline std::string BinaryFolder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

inline std::string ModulePath() { return BinaryFolder() + "QVR_Hem.hem"; }
