#include "scan/module_path.h"

HMODULE GetOwnModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&GetOwnModule), &module);
    return module;
}

// Byte by byte, with no regard to multi-byte characters of a code page.
void StripFileName(char* path) {
    int32_t length = lstrlenA(path);
    for (int32_t position = length - 1; position >= 1; --position) {
        if (path[position] == '\\') {
            path[position + 1] = '\0';
            return;
        }
    }
}

// A path that filled the whole buffer was cut, and the folder left after
// stripping would be some other folder, whose scanner we must not start.
bool GetModuleFolder(ModuleFolder& folder) {
    HMODULE module = GetOwnModule();
    if (!module) return false;
    DWORD length = GetModuleFileNameA(module, folder, MODULE_PATH_MAX);
    if (length == 0 || length >= MODULE_PATH_MAX) return false;
    StripFileName(folder);
    return true;
}
