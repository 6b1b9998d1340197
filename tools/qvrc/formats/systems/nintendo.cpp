// GameCube and Wii programs: DOL executables (a header of section offsets,
// addresses and sizes and nothing else) and REL modules (a header without a
// magic). Both are guesses: the sections must lie in the file and in the
// console's memory, the entry point in a text section.
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr size_t DOL_TEXTS = 7, DOL_DATAS = 11;
struct DolHeader {
    Be32 textOffsets[DOL_TEXTS], dataOffsets[DOL_DATAS];
    Be32 textAddresses[DOL_TEXTS], dataAddresses[DOL_DATAS];
    Be32 textSizes[DOL_TEXTS], dataSizes[DOL_DATAS];
    Be32 bssAddress, bssSize, entry;
    uint8_t pad[0x1C];
};
static_assert(sizeof(DolHeader) == 0x100 && offsetof(DolHeader, entry) == 0xE0);

struct RelHeader {
    Be32 id, next, previous, sections, sectionTable, nameOffset, nameSize, version;
    Be32 bssSize, relocations, imports, importsSize;
    uint8_t prologSection, epilogSection, unresolvedSection, bssSection;
    Be32 prolog, epilog, unresolved;
};
struct RelSection {
    Be32 offset;  // the low bit marks code
    Be32 size;
};
static_assert(sizeof(RelHeader) == 0x40 && sizeof(RelSection) == 8);

// Main memory of the GameCube and the Wii's two memories, as the CPU sees them.
struct MemoryRange {
    uint32_t first, end;
};
constexpr MemoryRange MEMORY[] = {{0x80000000, 0x81800000}, {0x90000000, 0x94000000}};
constexpr uint32_t REL_LAST_VERSION = 3, REL_SECTION_LIMIT = 64, REL_IMPORT_SIZE = 8;
constexpr uint32_t REL_CODE_FLAG = 1;
constexpr uint64_t REL_HEADER_SIZES[] = {0, 0x40, 0x48, 0x4C};  // by version

bool InMemory(uint64_t address, uint64_t size) {
    for (const MemoryRange& m : MEMORY)
        if (address >= m.first && address + size <= m.end) return true;
    return false;
}

// A section is either all zero (unused) or lies in the file and in memory.
bool SectionHolds(Reader& file, uint32_t offset, uint32_t address, uint32_t size) {
    if (size == 0) return true;
    return offset >= sizeof(DolHeader) && file.Has(offset, size) && InMemory(address, size);
}

bool IdentifyDol(Reader& file, Report& report) {
    DolHeader h;
    if (!file.Read(0, h)) return false;
    for (uint8_t b : h.pad)
        if (b != 0) return false;
    uint32_t texts = 0, datas = 0, entry = h.entry.Value();
    bool entryInText = false;
    for (size_t i = 0; i < DOL_TEXTS; ++i) {
        uint32_t address = h.textAddresses[i].Value(), size = h.textSizes[i].Value();
        if (!SectionHolds(file, h.textOffsets[i].Value(), address, size)) return false;
        texts += size != 0;
        entryInText |= size != 0 && entry >= address && entry - address < size;
    }
    for (size_t i = 0; i < DOL_DATAS; ++i) {
        if (!SectionHolds(file, h.dataOffsets[i].Value(), h.dataAddresses[i].Value(),
                          h.dataSizes[i].Value()))
            return false;
        datas += h.dataSizes[i].Value() != 0;
    }
    if (!entryInText) return false;
    report.Add(LineKind::Format, "GameCube/Wii executable (DOL), " + Plural(texts, "text section") +
                                     ", " + Plural(datas, "data section") + ", entry " +
                                     Hex(entry));
    if (h.bssSize.Value() != 0 && !InMemory(h.bssAddress.Value(), h.bssSize.Value()))
        report.Problem("bss (" + Plural(h.bssSize.Value(), "byte") + " at " +
                       Hex(h.bssAddress.Value()) + ") lies outside the console's memory");
    return true;
}

// Section 0 is the null section; every stored section lies in the file,
// and at least one holds code.
bool RelSectionsHold(Reader& file, const RelHeader& h) {
    RelSection first;
    if (!file.Read(h.sectionTable.Value(), first) || first.offset.Value() != 0 ||
        first.size.Value() != 0)
        return false;
    bool code = false;
    for (uint32_t i = 1; i < h.sections.Value(); ++i) {
        RelSection s;
        if (!file.Read(h.sectionTable.Value() + uint64_t(i) * sizeof s, s)) return false;
        uint32_t offset = s.offset.Value() & ~REL_CODE_FLAG, size = s.size.Value();
        if (offset != 0 && (offset < sizeof h || !file.Has(offset, size))) return false;  // 0: bss
        code |= (s.offset.Value() & REL_CODE_FLAG) && offset != 0 && size != 0;
    }
    return code;
}

bool IdentifyRel(Reader& file, Report& report) {
    RelHeader h;
    if (!file.Read(0, h) || h.next.Value() != 0 || h.previous.Value() != 0) return false;
    uint32_t version = h.version.Value(), sections = h.sections.Value();
    if (version == 0 || version > REL_LAST_VERSION || sections < 2 || sections > REL_SECTION_LIMIT)
        return false;
    if (h.sectionTable.Value() < REL_HEADER_SIZES[version] || !RelSectionsHold(file, h) ||
        !file.Has(h.relocations.Value(), 0) ||
        !file.Has(h.imports.Value(), h.importsSize.Value()) ||
        h.importsSize.Value() % REL_IMPORT_SIZE != 0 || h.bssSection >= sections)
        return false;
    report.Add(LineKind::Format,
               "GameCube/Wii relocatable module (REL), version " + std::to_string(version) +
                   ", module " + std::to_string(h.id.Value()) + ", " + Plural(sections, "section") +
                   ", " + Plural(h.importsSize.Value() / REL_IMPORT_SIZE, "import"));
    return true;
}

}  // namespace

bool IdentifyNintendoProgram(Reader& file, Report& report) {
    return IdentifyDol(file, report) || IdentifyRel(file, report);
}

}  // namespace qvrc
