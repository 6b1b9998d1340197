// COFF objects: plain, big and short import objects.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/shared/coff_machines.h"
#include "report/fields.h"
#include "formats/formats.h"

namespace qvrc {
namespace {


// COFF file header (IMAGE_FILE_HEADER) and section header.
constexpr uint64_t COFF_MACHINE = 0, COFF_SECTIONS = 2, COFF_SYMBOL_TABLE = 8,
                   COFF_SYMBOLS = 12, COFF_OPTIONAL_SIZE = 16, COFF_CHARACTERISTICS = 18;
constexpr uint64_t COFF_HEADER_SIZE = 20;
constexpr uint64_t COFF_SYMBOL_SIZE = 18, BIGOBJ_SYMBOL_SIZE = 20;
constexpr uint64_t SECTION_HEADER_SIZE = 40, SECTION_RAW_SIZE = 16, SECTION_RAW_POINTER = 20;
constexpr uint16_t IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002;
constexpr uint32_t COFF_SECTION_LIMIT = 65279;  // the most a plain object can number
constexpr uint32_t SECTION_LIST_LIMIT = 200;    // names read for the report

// The big object header (ANON_OBJECT_HEADER_BIGOBJ) and the short import
// object (IMPORT_OBJECT_HEADER) both start with machine 0 and 0xFFFF.
constexpr uint64_t ANON_VERSION = 4;
constexpr uint64_t BIGOBJ_CLASS = 12, BIGOBJ_SECTIONS = 44, BIGOBJ_SYMBOL_TABLE = 48,
                   BIGOBJ_SYMBOLS = 52, BIGOBJ_HEADER_SIZE = 56;
constexpr uint8_t BIGOBJ_CLASS_ID[16] = {0xC7, 0xA1, 0xBA, 0xD1, 0xEE, 0xBA, 0xA9, 0x4B,
                                         0xAF, 0x20, 0xFA, 0xF6, 0x6A, 0xA4, 0xDC, 0xB8};
constexpr uint64_t IMPORT_DATA_SIZE = 12, IMPORT_TYPE = 18, IMPORT_HEADER_SIZE = 20;
constexpr uint16_t IMPORT_TYPE_MASK = 0x3, IMPORT_LAST_TYPE = 2;  // code, data, const

struct CoffShape {
    bool big = false;
    uint16_t machine = 0;
    uint32_t sections = 0, symbols = 0;
    uint64_t table = 0, symbolTable = 0, symbolSize = COFF_SYMBOL_SIZE;
    bool stringsKnown = true;  // the string table lies behind a symbol table that fits
};

// The section names, long ones ("/4") looked up in the string table.
std::string SectionName(Reader& file, uint64_t header, const CoffShape& shape) {
    std::string name = FieldText(file, header, 8, 8);
    if (name.size() < 2 || name[0] != '/' || name[1] < '0' || name[1] > '9' || !shape.stringsKnown)
        return name;
    uint64_t offset = 0;
    NumberField(file, header + 1, 7, 10, offset);
    uint64_t strings = shape.symbolTable + uint64_t(shape.symbols) * shape.symbolSize;
    std::string full = FieldText(file, strings + offset, 64, 40);
    return full.empty() ? name : full;
}

void ReportCoffSections(Reader& file, const CoffShape& shape, Report& report) {
    std::vector<std::string> names;
    uint32_t listed = std::min(shape.sections, SECTION_LIST_LIMIT);
    for (uint32_t i = 0; i < listed; ++i) {
        uint64_t at = shape.table + uint64_t(i) * SECTION_HEADER_SIZE;
        if (!file.Has(at, SECTION_HEADER_SIZE)) {
            report.Problem("section table truncated");
            break;
        }
        std::string name = SectionName(file, at, shape);
        names.push_back(name.empty() ? "(unnamed)" : name);
        uint64_t size = file.U32(at + SECTION_RAW_SIZE), pointer = file.U32(at + SECTION_RAW_POINTER);
        if (size != 0 && pointer != 0 && !file.Has(pointer, size))
            report.Problem("section " + names.back() + " extends past the end of the file");
    }
    if (!names.empty()) report.Add(LineKind::Sections, JoinLimited(names, 100));
    if (!file.Has(shape.symbolTable, uint64_t(shape.symbols) * shape.symbolSize))
        report.Problem("symbol table extends past the end of the file");
}

// The counts as parts of the line, each only when its table fits in the
// file: a section needs its header, a symbol its entry.
void ReportCoff(Reader& file, CoffShape shape, Report& report) {
    std::string line = std::string(shape.big ? "COFF big object file" : "COFF object file") +
                       " for " + CoffMachineName(shape.machine);
    if (file.Holds(shape.table, shape.sections, SECTION_HEADER_SIZE)) {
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
    shape.machine = file.U16(COFF_MACHINE);
    shape.sections = file.U16(COFF_SECTIONS);
    shape.symbols = file.U32(COFF_SYMBOLS);
    shape.symbolTable = file.U32(COFF_SYMBOL_TABLE);
    shape.table = COFF_HEADER_SIZE;
    if (!CoffMachineName(shape.machine) || shape.sections == 0 || shape.sections > COFF_SECTION_LIMIT)
        return false;
    if (file.U16(COFF_OPTIONAL_SIZE) != 0 ||
        (file.U16(COFF_CHARACTERISTICS) & IMAGE_FILE_EXECUTABLE_IMAGE))
        return false;
    if (!file.Has(shape.table, SECTION_HEADER_SIZE)) return false;
    uint8_t first = file.U8(shape.table);
    if (first != '.' && first != '/' && first != '_' && !(first >= 'A' && first <= 'z')) return false;
    for (uint64_t i = 0; i < 8; ++i) {
        uint8_t c = file.U8(shape.table + i);
        if (c != 0 && (c < 0x20 || c >= 0x7F)) return false;
    }
    return shape.symbols == 0 || shape.symbolTable >= shape.table + SECTION_HEADER_SIZE;
}

bool IdentifyAnonymousObject(Reader& file, Report& report) {
    if (file.U16(COFF_MACHINE) != 0 || file.U16(COFF_ANON_SIG2) != 0xFFFF) return false;
    uint16_t version = file.U16(ANON_VERSION), machine = file.U16(COFF_ANON_MACHINE);
    if (!CoffMachineName(machine)) return false;
    uint8_t classId[16] = {};
    file.Bytes(BIGOBJ_CLASS, classId, sizeof classId);
    if (version >= 2 && std::equal(classId, classId + 16, BIGOBJ_CLASS_ID)) {
        CoffShape shape{true, machine, file.U32(BIGOBJ_SECTIONS), file.U32(BIGOBJ_SYMBOLS),
                        BIGOBJ_HEADER_SIZE, file.U32(BIGOBJ_SYMBOL_TABLE), BIGOBJ_SYMBOL_SIZE};
        ReportCoff(file, shape, report);
        return true;
    }
    uint32_t dataSize = file.U32(IMPORT_DATA_SIZE);
    if (version != 0 || (file.U16(IMPORT_TYPE) & IMPORT_TYPE_MASK) > IMPORT_LAST_TYPE) return false;
    std::string symbol = FieldText(file, IMPORT_HEADER_SIZE, 256, 60);
    std::string library = FieldText(file, IMPORT_HEADER_SIZE + symbol.size() + 1, 256, 60);
    report.Add(LineKind::Format, std::string("Windows import object for ") + CoffMachineName(machine) +
                                     ": " + Quoted(symbol) + " from " + Quoted(library));
    if (IMPORT_HEADER_SIZE + uint64_t(dataSize) > file.Size()) report.Problem("import object truncated");
    return true;
}


}  // namespace

bool IdentifyAnonymousCoff(Reader& file, Report& report) { return IdentifyAnonymousObject(file, report); }

bool IdentifyCoffObject(Reader& file, Report& report) {
    CoffShape shape;
    if (!IsPlainCoff(file, shape)) return false;
    ReportCoff(file, shape, report);
    return true;
}

}  // namespace qvrc
