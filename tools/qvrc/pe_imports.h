// The functions a PE image imports, by name: what the detection rules and
// the packing verdict look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader.h"
#include "report.h"

namespace qvrc {

struct PeSectionSpan {
    uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

constexpr size_t PE_IMPORT_LIMIT = 2048;  // functions read at most

// "dll!function" (the DLL in lower case; "dll!#N" by ordinal) for the
// import directory at `directoryRva`; problems for what lies outside the file.
std::vector<std::string> ReadPeImports(Reader& file, uint32_t directoryRva,
                                       const std::vector<PeSectionSpan>& sections, bool plus,
                                       Report& report);

}  // namespace qvrc
