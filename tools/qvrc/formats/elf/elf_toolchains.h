// What built an ELF program, as its `built with:` line.
#pragma once

#include "formats/elf/elf_file.h"

namespace qvrc::elf {

// The compilers and language runtimes that left their marks in the file.
void AddBuiltWith(Reader& file, const ElfFile& elf, Report& report);

}  // namespace qvrc::elf
