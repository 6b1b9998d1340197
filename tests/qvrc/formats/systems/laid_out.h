// Objects and executables of other systems that no tool here writes, laid
// out from their published formats with the tests' own constants: the
// family's laid-out fixtures, and its test's near misses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lay_out.h"

namespace fixtures::systems {

Bytes Som(uint32_t versionId);
Bytes AmigaExecutable();
Bytes AmigaObject();
Bytes Pdp11(size_t extra = 0);  // `extra` bytes too many
Bytes Plan9(uint32_t magic, size_t header, size_t extra = 0);
Bytes Dol(uint32_t entry);
Bytes Rel();
Bytes Linear(const char* signature, uint16_t os, uint32_t objects, uint32_t pageField);
Bytes OmfRecord(uint8_t type, const std::string& payload);
Bytes OmfLibrary();
Bytes LhaSelfExtractor();
Bytes Xbe();
Bytes Pef();
Bytes PsxExecutable(uint32_t entry);
Bytes PebbleApp(uint32_t entry);
Bytes ViceSnapshot(bool withModule);

}  // namespace fixtures::systems
