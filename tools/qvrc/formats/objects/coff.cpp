// COFF objects: plain, big and short import objects.
#include <algorithm>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/objects/objects.h"
#include "formats/shared/coff_layout.h"
#include "formats/shared/coff_machines.h"

namespace qvrc {
namespace {

// 65279 is 0xFEFF; the format reserves section numbers from 0xFF00 up.
constexpr uint32_t COFF_SECTION_LIMIT = 65279;  // the most a plain object can number
// Sections past this are counted in the line but neither named nor checked.
constexpr uint32_t SECTION_LIST_LIMIT = 200;    // names read for the report

constexpr uint8_t BIGOBJ_CLASS_ID[16] = {0xC7, 0xA1, 0xBA, 0xD1, 0xEE, 0xBA, 0xA9, 0x4B,
                                         0xAF, 0x20, 0xFA, 0xF6, 0x6A, 0xA4, 0xDC, 0xB8};
// The type is the low two bits, so 3 is the one value refused.
constexpr uint16_t IMPORT_TYPE_MASK = 0x3, IMPORT_LAST_TYPE = 2;  // code, data, const

// Plain and big headers both end up in this form, so ReportCoff serves either; table and
// symbolTable are file offsets. IdentifyAnonymousObject fills it by position, so the order of the
// fields matters.
struct CoffShape {
    bool big = false;
    uint16_t machine = 0;
    uint32_t sections = 0, symbols = 0;
    uint64_t table = 0, symbolTable = 0, symbolSize = coff::SYMBOL_SIZE;
    bool stringsKnown = true;  // the string table lies behind a symbol table that fits
};

// The section names, long ones ("/4") looked up in the string table.
std::string SectionName(TextPolicy texts, Reader& file, const coff::SectionHeader& header,
                        const CoffShape& shape) {
    std::string name = FieldText(texts, header.name, sizeof header.name);
    if (name.size() < 2 || name[0] != '/' || name[1] < '0' || name[1] > '9' || !shape.stringsKnown)
        return name;
    uint64_t offset = 0;
    NumberFieldBytes(header.name + 1, sizeof header.name - 1, 10, offset);
    // The string table starts where the symbols end, and offsets count from its start. With 10
    // symbols of 18 bytes at 1000 it lies at 1180, and "/4" is read at 1184.
    uint64_t strings = shape.symbolTable + uint64_t(shape.symbols) * shape.symbolSize;
    std::string full = FieldText(texts, file, strings + offset, 64, 40);
    return full.empty() ? name : full;
}

// Relies on ReportCoff having set a section count that doesn't fit to 0, in which case the loop
// reads no headers.
void ReportCoffSections(Reader& file, const CoffShape& shape, Report& report) {
    std::vector<std::string> names;
    uint32_t listed = std::min(shape.sections, SECTION_LIST_LIMIT);
    for (uint32_t i = 0; i < listed; ++i) {
        coff::SectionHeader header;
        if (!file.Read(shape.table + uint64_t(i) * sizeof header, header)) {
            report.Problem("section table truncated");
            break;
        }
        std::string name = SectionName(report.texts, file, header, shape);
        names.push_back(name.empty() ? "(unnamed)" : name);
        uint64_t size = header.sizeOfRawData.Value(), pointer = header.pointerToRawData.Value();
        // Uninitialised data in an object can have a size but no file pointer, so a pointer of 0
        // gives no extent to check.
        if (size != 0 && pointer != 0 && !file.Has(pointer, size))
            report.Problem("section " + names.back() + " extends past the end of the file");
    }
    if (!names.empty()) report.Add(LineKind::Sections, JoinLimited(report.texts, names, 100));
    if (!file.Has(shape.symbolTable, uint64_t(shape.symbols) * shape.symbolSize))
        report.Problem("symbol table extends past the end of the file");
}

// The counts as parts of the line, each only when its table fits in the
// file: a section needs its header, a symbol its entry.
void ReportCoff(Reader& file, CoffShape shape, Report& report) {
    // Both callers have already refused machines that CoffMachineName has no name for, so its
    // result can be joined to the string here.
    std::string line = std::string(shape.big ? "COFF big object file" : "COFF object file") +
                       " for " + CoffMachineName(shape.machine);
    if (file.Holds(shape.table, shape.sections, sizeof(coff::SectionHeader))) {
        line += ", " + Plural(shape.sections, "section");
    } else {
        report.Problem("COFF section count " + std::to_string(shape.sections) +
                       " does not fit the file");
        shape.sections = 0;
    }
    if (file.Holds(shape.symbolTable, shape.symbols, shape.symbolSize)) {
        line += ", " + Plural(shape.symbols, "symbol");
    } else {
        report.Problem("COFF symbol count " + std::to_string(shape.symbols) +
                       " does not fit the file");
        shape.symbols = 0;
        shape.stringsKnown = false;  // the string table lies behind the symbols
    }
    report.Add(LineKind::Format, line);
    ReportCoffSections(file, shape, report);
}

// A plain object has only a two-byte machine to go by: the rest of its
// header and its first section header must make sense too.
bool IsPlainCoff(Reader& file, CoffShape& shape) {
    coff::FileHeader header;
    file.ReadZeroFilled(0, header);
    shape.machine = header.machine.Value();
    shape.sections = header.numberOfSections.Value();
    shape.symbols = header.numberOfSymbols.Value();
    shape.symbolTable = header.pointerToSymbolTable.Value();
    // The section headers follow the file header directly. This holds because an optional header,
    // which would lie between them, is refused below.
    shape.table = sizeof header;
    if (!CoffMachineName(shape.machine) || shape.sections == 0 ||
        shape.sections > COFF_SECTION_LIMIT)
        return false;
    if (header.sizeOfOptionalHeader.Value() != 0 ||
        (header.characteristics.Value() & coff::IMAGE_FILE_EXECUTABLE_IMAGE))
        return false;
    coff::SectionHeader first;
    if (!file.Read(shape.table, first)) return false;
    uint8_t c = static_cast<uint8_t>(first.name[0]);
    // An empty first name is refused here too, since 0 is none of these.
    if (c != '.' && c != '/' && c != '_' && !(c >= 'A' && c <= 'z')) return false;
    for (char n : first.name) {
        c = static_cast<uint8_t>(n);
        // Short names are padded with 0 and a name of eight characters has no terminator, so 0 is
        // allowed but not required.
        if (c != 0 && (c < 0x20 || c >= 0x7F)) return false;
    }
    // Without symbols the pointer isn't looked at. Otherwise the symbol table can't begin before
    // the first section header ends, at byte 20 + 40 = 60.
    return shape.symbols == 0 || shape.symbolTable >= shape.table + sizeof first;
}

// Big and import objects begin with the same fields, so both headers are read from byte 0 and the
// signatures, version and machine are taken from big. The version and the class id then tell which
// kind it is.
bool IdentifyAnonymousObject(Reader& file, Report& report) {
    coff::BigObjectHeader big;
    coff::ImportObjectHeader import;
    file.ReadZeroFilled(0, big);
    file.ReadZeroFilled(0, import);
    if (big.head.sig1.Value() != 0 || big.head.sig2.Value() != coff::ANONYMOUS_SIG2) return false;
    uint16_t version = big.head.version.Value(), machine = big.head.machine.Value();
    if (!CoffMachineName(machine)) return false;
    // A version of 2 or more with another class id falls through and is refused by the version
    // test below.
    if (version >= 2 && std::equal(big.classId, big.classId + 16, BIGOBJ_CLASS_ID)) {
        CoffShape shape{true,
                        machine,
                        big.sections.Value(),
                        big.symbols.Value(),
                        sizeof big,
                        big.symbolTable.Value(),
                        coff::BIG_SYMBOL_SIZE};
        ReportCoff(file, shape, report);
        return true;
    }
    uint32_t dataSize = import.dataSize.Value();
    if (version != 0 || (import.type.Value() & IMPORT_TYPE_MASK) > IMPORT_LAST_TYPE) return false;
    std::string symbol = FieldText(report.texts, file, sizeof import, 256, 60);
    std::string library = FieldText(report.texts, file, sizeof import + symbol.size() + 1, 256, 60);
    report.Add(LineKind::Format, std::string("Windows import object for ") +
                                     CoffMachineName(machine) + ": " + Quoted(symbol) + " from " +
                                     Quoted(library));
    // The sum is made in 64 bits so that a dataSize near 4 GiB can't wrap it. Truncation is only
    // told; the object still counts as identified.
    if (sizeof import + uint64_t(dataSize) > file.Size()) report.Problem("import object truncated");
    return true;
}

}  // namespace

bool IdentifyAnonymousCoff(Reader& file, Report& report) {
    return IdentifyAnonymousObject(file, report);
}

// IsPlainCoff fills shape even on the way to refusing, so shape is used only after it returns
// true.
bool IdentifyCoffObject(Reader& file, Report& report) {
    CoffShape shape;
    if (!IsPlainCoff(file, shape)) return false;
    ReportCoff(file, shape, report);
    return true;
}

}  // namespace qvrc
