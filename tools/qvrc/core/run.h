// The scanner's whole run, the same on every system: the arguments parsed
// (bad use answered on standard error), --help or --version answered, the
// user's rules read, then each FILE scanned to printed lines or every FILE
// and FOLDER to JSON lines, and the exit code returned. What differs
// between systems is behind Platform.
#pragma once

#include <string>
#include <vector>

#include "core/platform.h"

namespace qvrc {

// `arguments` without the program's name, in UTF-8; `version` and
// `copyright` as the build stamps them, for --version and --help.
int Run(const std::vector<std::string>& arguments, const std::string& version,
        const std::string& copyright, Platform& platform);

}  // namespace qvrc
