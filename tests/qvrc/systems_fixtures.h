// Objects and executables of other systems that no tool here writes, laid
// out from their published formats with the tests' own constants: for the
// format test and the fuzzer's seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.h"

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
// `head`, then bytes that are neither text nor zero, up to `size`.
Bytes Padded(const std::string& head, size_t size = 64);

// The valid ones, named, for the fuzzer's corpus.
std::vector<Fixture> SystemsFixtures();

}  // namespace fixtures::systems
