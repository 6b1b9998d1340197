#include "scan/module_path.h"

HMODULE GetOwnModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&GetOwnModule), &module);
    return module;
}

// In UTF-16 every backslash is a character of its own.
void StripFileName(wchar_t* path) {
    int32_t length = lstrlenW(path);
    for (int32_t position = length - 1; position >= 1; --position) {
        if (path[position] == L'\\') {
            path[position + 1] = L'\0';
            return;
        }
    }
}

// A path that filled the whole buffer was cut, and the folder left after
// stripping would be some other folder, whose scanner we must not start.
bool GetModuleFolder(ModuleFolder& folder) {
    HMODULE module = GetOwnModule();
    if (!module) return false;
    DWORD length = GetModuleFileNameW(module, folder, MODULE_PATH_MAX);
    if (length == 0 || length >= MODULE_PATH_MAX) return false;
    StripFileName(folder);
    return true;
}
