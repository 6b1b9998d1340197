#include "formats/elf/elf_packing.h"

#include <algorithm>
#include <string>

#include "rules/shape_verdict.h"

namespace qvrc::elf {
namespace {

constexpr size_t FEW_SYMBOLS = 8;  // dynamic symbols a static program may still have

bool Within(uint64_t address, uint64_t start, uint64_t size) {
    return address >= start && address - start < size;
}

bool EntryInASection(const ElfFile& elf) {
    return std::any_of(elf.sections.begin(), elf.sections.end(), [&](const Section& s) {
        return (s.flags & SHF_ALLOC) && Within(elf.header.entry, s.addr, s.size);
    });
}

bool EntryInASegment(const ElfFile& elf) {
    return std::any_of(elf.segments.begin(), elf.segments.end(), [&](const Segment& s) {
        return s.type == PT_LOAD && Within(elf.header.entry, s.vaddr, s.memsz);
    });
}

// No interpreter, no dynamic table, no symbol table and hardly a dynamic
// symbol: nothing a debugger or the dynamic linker could name.
bool StaticWithoutSymbols(Reader& file, const ElfFile& elf, Report& report) {
    if (elf.FindSegment(PT_INTERP) || elf.FindSegment(PT_DYNAMIC)) return false;
    if (elf.FindSectionOfType(SHT_SYMTAB)) return false;
    const Section* dynamic = elf.FindSectionOfType(SHT_DYNSYM);
    return !dynamic || ReadSymbols(file, elf, *dynamic, report).size() <= FEW_SYMBOLS;
}

std::vector<std::string> ShapeSigns(Reader& file, const ElfFile& elf, Report& report) {
    std::vector<std::string> signs;
    if (elf.header.shnum == 0) signs.push_back("no section headers");
    if (std::any_of(elf.segments.begin(), elf.segments.end(), [](const Segment& s) {
            return s.type == PT_LOAD && (s.flags & PF_W) && (s.flags & PF_X);
        }))
        signs.push_back("writable and executable segment");
    if (elf.header.entry != 0) {
        if (!EntryInASegment(elf))
            signs.push_back("entry point outside every segment");
        else if (!elf.sections.empty() && !EntryInASection(elf))
            signs.push_back("entry point outside every section");
    }
    if (StaticWithoutSymbols(file, elf, report)) signs.push_back("static, few symbols");
    return signs;
}

}  // namespace

void ReportPacking(Reader& file, const ElfFile& elf, Report& report) {
    ShapeEvidence evidence;
    // A problem found again here was told when the tables were read.
    Report quiet(report.texts);
    evidence.signs = ShapeSigns(file, elf, quiet);
    // Without a sign there is no verdict: the segments are not read for one.
    if (evidence.signs.empty()) return;
    for (size_t i = 0; i < elf.segments.size(); ++i) {
        const Segment& s = elf.segments[i];
        if (s.type == PT_LOAD)
            MeasureSegment(file, "segment " + std::to_string(i), s.offset, s.filesz, evidence);
    }
    ReportShapeVerdict(evidence, report);
}

}  // namespace qvrc::elf
