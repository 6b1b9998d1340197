// The "open" file as the reference host hands it to a module: its full
// path, checked to exist, to be a file that opens, and to fit the data
// record's payload.
#pragma once

#include <string>

// True with the file's full path in the ANSI code page, as the module takes
// it; false with a one-line reason in words. The file is checked through
// the wide calls, so that a name in any script, or past MAX_PATH, is found.
bool ResolveFile(const std::wstring& file, std::string& fullPath, std::string& problem);
