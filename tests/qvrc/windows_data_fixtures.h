// Windows data and debugging files that no tool on this system writes,
// laid out from their published formats with this file's own constants:
// an MSF 2.00 program database, a minidump, a registry hive and policy
// file, a shortcut, event logs of both kinds, prefetch files.
#pragma once

#include <vector>

#include "fixtures.h"

namespace fixtures {

std::vector<Fixture> WindowsDataFixtures();

}  // namespace fixtures
