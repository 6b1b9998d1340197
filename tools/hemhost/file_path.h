// The "open" file as the reference host hands it to a module: its full
// path, checked to exist, to be a file and to fit the data record's payload.
#pragma once

#include <string>

// True with the file's full path; false with a one-line reason.
bool ResolveFile(const std::string& file, std::string& fullPath, std::string& problem);
