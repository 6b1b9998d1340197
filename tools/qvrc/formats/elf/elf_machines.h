// The names of the machines an ELF header's e_machine field stands for.
#pragma once

#include <cstdint>
#include <string>

namespace qvrc::elf {

// The machine's name from the published list of e_machine values;
// "machine 0x...." for a value the list does not (yet) give.
std::string MachineName(uint16_t machine);

}  // namespace qvrc::elf
