// Damaged variants of the real files the format fixtures script makes: cut
// at the end of a structure, or a count or offset made huge. Shared by the
// format test and the writer of the fuzzer's seed corpus.
#pragma once

#include <string>
#include <vector>

#include "fixtures.h"

namespace fixtures {

// Every damaged variant of the files in `folder` (the fixtures folder, path
// ending in a separator); a variant whose file is missing is left out.
std::vector<Fixture> DamagedVariants(const std::string& folder);

}  // namespace fixtures
