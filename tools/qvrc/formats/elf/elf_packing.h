// What packing leaves in an ELF program's shape, for the packing verdict.
#pragma once

#include "formats/elf/elf_file.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc::elf {

// "packed: likely (segment 1 entropy 8.00, no section headers)" for a
// program or library whose loaded bytes look compressed and whose shape
// agrees; nothing otherwise.
void ReportPacking(Reader& file, const ElfFile& elf, Report& report);

}  // namespace qvrc::elf
