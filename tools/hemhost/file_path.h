// The "open" file as the reference host hands it to a module: its full
// path, checked to exist, to be a file that opens, and to fit the data
// record's payload.
#pragma once

#include <string>

// True with the file's full path in the ANSI code page; false with a
// one-line reason. Paths past MAX_PATH are checked through the wide calls.
bool ResolveFile(const std::string& file, std::string& fullPath, std::string& problem);
