// The functions a PE image imports, by name: what the detection rules and
// the packing verdict look at.
#pragma once

#include <string>
#include <vector>

#include "pe_image.h"

namespace qvrc {

constexpr size_t PE_IMPORT_LIMIT = 2048;  // functions read at most

// "dll!function" (the DLL in lower case; "dll!#N" by ordinal), from the
// import directory; problems for what lies outside the file.
std::vector<std::string> ReadPeImports(Reader& file, const PeImage& image, Report& report);

}  // namespace qvrc
