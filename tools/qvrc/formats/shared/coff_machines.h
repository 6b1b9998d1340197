// The machine field that COFF headers share: PE images and object files.
#pragma once

#include <cstdint>

namespace qvrc {

// The machine's name; null for a value no toolchain writes.
const char* CoffMachineName(uint16_t machine);

}  // namespace qvrc
