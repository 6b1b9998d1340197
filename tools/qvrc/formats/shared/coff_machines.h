// The machine field that COFF headers share: PE images and object files.
#pragma once

#include <cstdint>

namespace qvrc {

// The machine's name; null for a value no toolchain writes.
const char* CoffMachineName(uint16_t machine);

// A big object header and a short import object start with machine 0, then
// 0xFFFF here, and carry their real machine at COFF_ANON_MACHINE.
constexpr uint64_t COFF_ANON_SIG2 = 2, COFF_ANON_MACHINE = 6;

}  // namespace qvrc
