// What packing leaves in a Mach-O program's shape, gathered while its load
// commands are read, for the packing verdict.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "read/reader.h"
#include "report/report.h"

namespace qvrc::macho {

struct LoadedSegment {
    std::string name;
    uint64_t vmaddr, vmsize, fileoff, filesize;
    uint32_t initprot;
};

struct Extent {
    uint64_t addr, size;
};

struct MachShape {
    std::vector<LoadedSegment> segments;
    std::vector<Extent> sections;  // of every segment
    bool symbolTable = false;      // an LC_SYMTAB
    bool entryKnown = false;
    bool entryIsOffset = false;  // LC_MAIN gives a file offset, a thread's state an address
    uint64_t entry = 0;
};

// The entry point an LC_MAIN or LC_UNIXTHREAD command at `at` gives; for a
// thread's state, of the machines whose register layout is known.
void ReadEntry(Reader& file, uint64_t at, uint32_t size, uint32_t cmd, uint32_t cpu, bool big,
               MachShape& shape);

// "packed: likely (__TEXT entropy 7.99, writable and executable segment)"
// for a program or library (`fileType`) whose loaded bytes look compressed
// and whose shape agrees; nothing otherwise.
void ReportPacking(Reader& file, uint32_t fileType, const MachShape& shape, Report& report);

}  // namespace qvrc::macho
