// COFF of other systems: AIX's XCOFF (32- and 64-bit, big-endian) and the
// extended COFF of Alpha (little-endian) and big-endian MIPS. Their magics
// are two bytes, so the header and the first section header must agree.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/shared/coff_layout.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct Xcoff32Header {
    Be16 magic, sections;
    Be32 time, symbolTable, symbols;
    Be16 optionalSize, flags;
};
struct Xcoff64Header {
    Be16 magic, sections;
    Be32 time;
    Be64 symbolTable;
    Be16 optionalSize, flags;
    Be32 symbols;
};
// Alpha's header: the symbol table pointer is 64-bit, and "symbols" is the
// size of the symbolic header that starts it.
struct AlphaHeader {
    Le16 magic, sections;
    Le32 time;
    Le64 symbolTable;
    Le32 symbolicHeaderSize;
    Le16 optionalSize, flags;
};
struct MipsHeader {
    Be16 magic, sections;
    Be32 time, symbolTable, symbolicHeaderSize;
    Be16 optionalSize, flags;
};
static_assert(sizeof(Xcoff32Header) == 20 && sizeof(Xcoff64Header) == 24);
static_assert(sizeof(AlphaHeader) == 24 && sizeof(MipsHeader) == 20);
static_assert(offsetof(Xcoff64Header, symbols) == 20 && offsetof(AlphaHeader, flags) == 22);

// Section headers: the name first, then addresses, sizes and file offsets.
struct Section32 {
    char name[8];
    Be32 physical, virtualAddress, size, rawPointer, relocations, lines;
    Be16 relocationCount, lineCount;
    Be32 flags;
};
struct Section64 {
    char name[8];
    Be64 physical, virtualAddress, size, rawPointer, relocations, lines;
    Be32 relocationCount, lineCount, flags, pad;
};
struct AlphaSection {
    char name[8];
    Le64 physical, virtualAddress, size, rawPointer, relocations, lines;
    Le16 relocationCount, lineCount;
    Le32 flags;
};
static_assert(sizeof(Section32) == 40 && sizeof(Section64) == 72 && sizeof(AlphaSection) == 64);

constexpr uint16_t XCOFF32_MAGIC = 0x01DF, XCOFF64_MAGIC = 0x01F7, XCOFF64_OLD_MAGIC = 0x01EF;
constexpr uint16_t ALPHA_MAGIC = 0x0183, ALPHA_BSD_MAGIC = 0x0185, ALPHA_COMPRESSED_MAGIC = 0x0188;
constexpr uint16_t MIPS_BIG_MAGIC = 0x0160, MIPS_BIG_MAGIC_2 = 0x0163, MIPS_BIG_MAGIC_3 = 0x0140;
constexpr uint16_t F_EXEC = 0x0002, F_SHROBJ = 0x2000;  // XCOFF's; F_EXEC is COFF's own
constexpr uint32_t SECTION_LIMIT = 512, LISTED_SECTIONS = 16;

// What the header says of itself, whichever variant it is.
struct Shape {
    const char* name = nullptr;
    uint32_t sections = 0, symbols = 0;
    uint64_t table = 0, symbolTable = 0, symbolBytes = 0;
    uint16_t flags = 0;
    bool countsSymbols = true;
};

// The fields every variant's header has, by the same names.
template <typename Header>
Shape HeaderShape(const char* name, const Header& h) {
    Shape shape;
    shape.name = name;
    shape.sections = h.sections.Value();
    shape.table = sizeof h + h.optionalSize.Value();
    shape.symbolTable = h.symbolTable.Value();
    shape.flags = h.flags.Value();
    return shape;
}

// XCOFF counts its symbols, each a COFF symbol record.
template <typename Header>
Shape XcoffShape(const char* name, const Header& h) {
    Shape shape = HeaderShape(name, h);
    shape.symbols = h.symbols.Value();
    shape.symbolBytes = uint64_t(shape.symbols) * coff::SYMBOL_SIZE;
    return shape;
}

// ECOFF gives the size of the symbolic header that starts its symbol
// table instead.
template <typename Header>
Shape EcoffShape(const char* name, const Header& h) {
    Shape shape = HeaderShape(name, h);
    shape.symbolBytes = h.symbolicHeaderSize.Value();
    shape.countsSymbols = false;
    return shape;
}

bool PlausibleName(const char (&name)[8]) {
    if (name[0] != '.' && name[0] != '_' && !(name[0] >= 'a' && name[0] <= 'z')) return false;
    for (char c : name)
        if (c != 0 && (c < 0x20 || c >= 0x7F)) return false;
    return true;
}

// The section names, in the order of the table, with a problem for data
// the file cannot hold.
template <typename SectionRecord>
std::vector<std::string> SectionNames(Reader& file, const Shape& shape, Report& report) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < std::min(shape.sections, LISTED_SECTIONS); ++i) {
        SectionRecord s;
        if (!file.Read(shape.table + i * sizeof s, s)) break;
        names.push_back(FieldText(report.texts, s.name));
        uint64_t size = s.size.Value(), at = s.rawPointer.Value();
        if (at != 0 && size != 0 && !file.Has(at, size))
            report.Problem("section " + names.back() + " (" + Plural(size, "byte") + " at " +
                           Hex(at) + ") extends past the end of the file");
    }
    return names;
}

// The first section header must lie in the file and bear a name.
template <typename SectionRecord>
bool Agrees(Reader& file, const Shape& shape) {
    SectionRecord first;
    return shape.sections != 0 && shape.sections <= SECTION_LIMIT &&
           file.Read(shape.table, first) && PlausibleName(first.name);
}

template <typename SectionRecord>
bool ReportShape(Reader& file, const Shape& shape, Report& report) {
    if (!Agrees<SectionRecord>(file, shape)) return false;
    std::string role = (shape.flags & F_SHROBJ) && shape.countsSymbols ? "shared object"
                       : (shape.flags & F_EXEC)                        ? "executable"
                                                                       : "object file";
    std::string line =
        std::string(shape.name) + " " + role + ", " + Plural(shape.sections, "section");
    if (shape.countsSymbols) line += ", " + Plural(shape.symbols, "symbol");
    report.Add(LineKind::Format, line);
    std::vector<std::string> names = SectionNames<SectionRecord>(file, shape, report);
    if (!names.empty()) report.Add(LineKind::Sections, JoinLimited(report.texts, names, 100));
    if (shape.symbolTable != 0 && !file.Has(shape.symbolTable, shape.symbolBytes))
        report.Problem("symbol table (" + Plural(shape.symbolBytes, "byte") + " at " +
                       Hex(shape.symbolTable) + ") extends past the end of the file");
    return true;
}

bool IdentifyXcoff32(Reader& file, Report& report) {
    Xcoff32Header h;
    if (!file.Read(0, h) || h.magic.Value() != XCOFF32_MAGIC) return false;
    return ReportShape<Section32>(file, XcoffShape("XCOFF (AIX, 32-bit)", h), report);
}

bool IdentifyXcoff64(Reader& file, Report& report) {
    Xcoff64Header h;
    if (!file.Read(0, h)) return false;
    uint16_t magic = h.magic.Value();
    if (magic != XCOFF64_MAGIC && magic != XCOFF64_OLD_MAGIC) return false;
    const char* name = magic == XCOFF64_MAGIC ? "XCOFF (AIX, 64-bit)" : "XCOFF (AIX 4, 64-bit)";
    return ReportShape<Section64>(file, XcoffShape(name, h), report);
}

bool IdentifyAlphaEcoff(Reader& file, Report& report) {
    AlphaHeader h;
    if (!file.Read(0, h)) return false;
    uint16_t magic = h.magic.Value();
    if (magic != ALPHA_MAGIC && magic != ALPHA_BSD_MAGIC && magic != ALPHA_COMPRESSED_MAGIC)
        return false;
    const char* name = magic == ALPHA_COMPRESSED_MAGIC ? "Alpha ECOFF (compressed)" : "Alpha ECOFF";
    return ReportShape<AlphaSection>(file, EcoffShape(name, h), report);
}

bool IdentifyMipsEcoff(Reader& file, Report& report) {
    MipsHeader h;
    if (!file.Read(0, h)) return false;
    uint16_t magic = h.magic.Value();
    if (magic != MIPS_BIG_MAGIC && magic != MIPS_BIG_MAGIC_2 && magic != MIPS_BIG_MAGIC_3)
        return false;
    return ReportShape<Section32>(file, EcoffShape("MIPS ECOFF (big-endian)", h), report);
}

}  // namespace

bool IdentifyCoffVariant(Reader& file, Report& report) {
    return IdentifyXcoff32(file, report) || IdentifyXcoff64(file, report) ||
           IdentifyAlphaEcoff(file, report) || IdentifyMipsEcoff(file, report);
}

}  // namespace qvrc
