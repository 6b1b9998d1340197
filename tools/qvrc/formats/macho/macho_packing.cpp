#include "formats/macho/macho_packing.h"

#include <algorithm>

#include "fields/text.h"
#include "formats/macho/macho_layout.h"
#include "rules/shape_verdict.h"

namespace qvrc::macho {
namespace {

constexpr uint32_t MH_EXECUTE = 2, MH_DYLIB = 6, MH_BUNDLE = 8;
constexpr size_t SEGMENT_NAME_LIMIT = 16;

// Where each machine's thread state keeps the program counter, as the
// published thread_status layouts give it.
struct ProgramCounter {
    uint32_t cpu, flavor;
    uint32_t offset, width;  // in the state, bytes
};
constexpr ProgramCounter PROGRAM_COUNTERS[] = {
    {7, 1, 40, 4},                     // i386, x86_THREAD_STATE32: eip after ten registers
    {7 | CPU_ARCH_ABI64, 4, 128, 8},   // x86_64, x86_THREAD_STATE64: rip after sixteen
    {12, 1, 60, 4},                    // ARM, ARM_THREAD_STATE: pc after r0-r12, sp, lr
    {12 | CPU_ARCH_ABI64, 6, 256, 8},  // ARM64, ARM_THREAD_STATE64: pc after x0-x28, fp, lr, sp
};

void ReadThreadState(Reader& file, uint64_t at, uint32_t size, uint32_t cpu, bool big,
                     MachShape& shape) {
    ThreadCommand command;
    if (size < sizeof command || !file.Read(at, command)) return;
    uint64_t state = uint64_t(command.count.Value(big)) * 4;
    for (const ProgramCounter& pc : PROGRAM_COUNTERS) {
        if (pc.cpu != cpu || pc.flavor != command.flavor.Value(big)) continue;
        if (pc.offset + pc.width > state || sizeof command + state > size) return;
        uint64_t where = at + sizeof command + pc.offset;
        if (pc.width == 4) {
            Either32 value;
            if (!file.Read(where, value)) return;
            shape.entry = value.Value(big);
        } else {
            Either64 value;
            if (!file.Read(where, value)) return;
            shape.entry = value.Value(big);
        }
        shape.entryKnown = true;
    }
}

// The entry point as an address: LC_MAIN's file offset through the
// segment that holds it.
bool EntryAddress(const MachShape& shape, uint64_t& address) {
    if (!shape.entryKnown) return false;
    if (!shape.entryIsOffset) {
        address = shape.entry;
        return true;
    }
    for (const LoadedSegment& s : shape.segments)
        if (shape.entry >= s.fileoff && shape.entry - s.fileoff < s.filesize) {
            address = s.vmaddr + (shape.entry - s.fileoff);
            return true;
        }
    return false;
}

std::vector<std::string> ShapeSigns(const MachShape& shape, uint32_t fileType) {
    std::vector<std::string> signs;
    if (std::any_of(shape.segments.begin(), shape.segments.end(), [](const LoadedSegment& s) {
            return (s.initprot & VM_PROT_WRITE) && (s.initprot & VM_PROT_EXECUTE);
        }))
        signs.push_back("writable and executable segment");
    uint64_t entry;
    if (fileType == MH_EXECUTE && EntryAddress(shape, entry) &&
        std::none_of(shape.sections.begin(), shape.sections.end(), [entry](const Extent& s) {
            return entry >= s.addr && entry - s.addr < s.size;
        }))
        signs.push_back("entry point outside every section");
    if (!shape.symbolTable) signs.push_back("no symbol table");
    return signs;
}

}  // namespace

void ReadEntry(Reader& file, uint64_t at, uint32_t size, uint32_t cmd, uint32_t cpu, bool big,
               MachShape& shape) {
    if (cmd == LC_UNIXTHREAD) {
        ReadThreadState(file, at, size, cpu, big, shape);
        return;
    }
    EntryPointCommand command;
    if (size < sizeof command || !file.Read(at, command)) return;
    shape.entry = command.entryoff.Value(big);
    shape.entryKnown = shape.entryIsOffset = true;
}

void ReportPacking(Reader& file, uint32_t fileType, const MachShape& shape, Report& report) {
    if (fileType != MH_EXECUTE && fileType != MH_DYLIB && fileType != MH_BUNDLE) return;
    ShapeEvidence evidence;
    evidence.signs = ShapeSigns(shape, fileType);
    // Without a sign there is no verdict: the segments are not read for one.
    if (evidence.signs.empty()) return;
    for (const LoadedSegment& s : shape.segments)
        MeasureSegment(file, Printable(report.texts, s.name, SEGMENT_NAME_LIMIT), s.fileoff,
                       s.filesize, evidence);
    ReportShapeVerdict(evidence, report);
}

}  // namespace qvrc::macho
