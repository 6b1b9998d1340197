// Where the module's own file lies, through the wide calls: its folder's
// name may hold any character, in the ANSI code page or not.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr uint32_t MODULE_PATH_MAX = MAX_PATH;  // characters of the module path

typedef wchar_t ModuleFolder[MODULE_PATH_MAX];

// The handle of the module's own file, without taking a reference on it;
// null when the platform cannot tell.
HMODULE GetOwnModule();

// Cuts `path` in place after its last backslash; the first character is
// never taken for one, and a text below two characters stays as it is.
void StripFileName(wchar_t* path);

// The module's folder, ending in a backslash. False when the module's path
// cannot be had whole (the query failed, or the path does not fit).
bool GetModuleFolder(ModuleFolder& folder);
