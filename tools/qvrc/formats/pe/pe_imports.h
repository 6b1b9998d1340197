// The DLLs and functions a PE image imports, by name: what the toolchain
// detection, the detection rules and the packing verdict look at.
#pragma once

#include <string>
#include <vector>

#include "formats/pe/pe_image.h"

namespace qvrc {

constexpr size_t PE_IMPORT_LIMIT = 2048;  // functions read at most

// Reads the import directory once into image.libraries and image.imports,
// "dll!function" (the DLL in lower case; "dll!#N" by ordinal); problems
// for what lies outside the file.
void ReadImports(Reader& file, PeImage& image, Report& report);

}  // namespace qvrc
