// LE and LX executables on their own, without the MZ stub that usually
// carries them (formats/pe reads those behind a stub): a virtual device
// driver, a DOS extender's program or an OS/2 module. Two letters are no
// mark: byte order, level, processor, system and page size must hold too.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct LinearHeader {
    char signature[2];  // "LE" or "LX"
    uint8_t byteOrder, wordOrder;
    Le32 level;
    Le16 cpu, os;
    Le32 moduleVersion, moduleFlags, pages;
    Le32 eipObject, eip, espObject, esp;
    Le32 pageSize, pageShiftOrLastPage;
    Le32 fixupSize, fixupChecksum, loaderSize, loaderChecksum;
    Le32 objectTable, objects, objectPageTable, iterPages;
    Le32 resourceTable, resources, residentNames, entryTable;
    Le32 directives, directiveCount, fixupPageTable, fixupRecords;
    Le32 importModules, importModuleCount, importProcedures, perPageChecksums;
    Le32 dataPages;  // from the start of the file
};
static_assert(sizeof(LinearHeader) == 0x84 && offsetof(LinearHeader, residentNames) == 0x58);

constexpr uint32_t PAGE_SIZE = 4096, OBJECT_LIMIT = 4096, LX_SHIFT_LIMIT = 15;
constexpr uint64_t OBJECT_ENTRY_SIZE = 24;

const char* Processor(uint16_t cpu) {
    switch (cpu) {
        case 1:
            return "80286";
        case 2:
            return "80386";
        case 3:
            return "80486";
        case 4:
            return "Pentium";
        default:
            return nullptr;
    }
}

const char* System(uint16_t os) {
    switch (os) {
        case 1:
            return "OS/2";
        case 2:
            return "Windows";
        case 3:
            return "DOS 4";
        case 4:
            return "Windows 386";
        default:
            return nullptr;
    }
}

bool Holds(Reader& file, const LinearHeader& h, bool lx) {
    uint32_t objects = h.objects.Value();
    bool paged =
        lx ? h.pageSize.Value() == PAGE_SIZE && h.pageShiftOrLastPage.Value() <= LX_SHIFT_LIMIT
           : h.pageSize.Value() == PAGE_SIZE && h.pageShiftOrLastPage.Value() <= PAGE_SIZE;
    return h.byteOrder == 0 && h.wordOrder == 0 && h.level.Value() == 0 &&
           Processor(h.cpu.Value()) && System(h.os.Value()) && paged && objects != 0 &&
           objects <= OBJECT_LIMIT && h.objectTable.Value() >= sizeof h &&
           file.Has(h.objectTable.Value(), objects * OBJECT_ENTRY_SIZE);
}

}  // namespace

bool IdentifyBareLinear(Reader& file, Report& report) {
    LinearHeader h;
    if (!file.Read(0, h)) return false;
    std::string signature(h.signature, 2);
    bool lx = signature == "LX";
    if ((!lx && signature != "LE") || !Holds(file, h, lx)) return false;
    uint64_t names = h.residentNames.Value();  // the first resident name is the module's
    std::string name =
        names >= sizeof h ? FieldText(report.texts, file, names + 1, file.U8(names), 40) : "";
    std::string line = signature + " executable without an MZ stub, for " + System(h.os.Value()) +
                       ", " + Processor(h.cpu.Value()) + ", " + Plural(h.objects.Value(), "object");
    if (!name.empty()) line += ", module " + Quoted(name);
    report.Add(LineKind::Format, line);
    if (h.dataPages.Value() > file.Size())
        report.Problem("data pages at " + Hex(h.dataPages.Value()) +
                       " lie past the end of the file");
    return true;
}

}  // namespace qvrc
