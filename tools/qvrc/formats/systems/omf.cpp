// Intel/Microsoft OMF objects (.obj) and libraries: a chain of records, each
// a type, a length and a checksum. One byte of type is no mark: the header
// record's length must fit its name, and its checksum and the next
// record's must hold.
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct RecordHeader {
    uint8_t type;
    Le16 length;  // of the rest, the checksum included
};
struct LibraryHeader {
    RecordHeader record;  // its length makes the page size
    Le32 dictionary;
    Le16 dictionaryBlocks;
    uint8_t flags;
};
static_assert(sizeof(RecordHeader) == 3 && sizeof(LibraryHeader) == 10);

constexpr uint8_t THEADR = 0x80, LHEADR = 0x82, COMENT = 0x88, MODEND = 0x8A, MODEND32 = 0x8B;
constexpr uint8_t LIBRARY_HEADER = 0xF0;
constexpr uint8_t COMENT_TRANSLATOR = 0x00;
constexpr uint32_t RECORD_LIMIT = 100000;  // records walked before the walk gives up
constexpr uint64_t PAGE_SMALLEST = 16, PAGE_LARGEST = 32768, DICTIONARY_BLOCK = 512;

// Record types that objects hold, 16- and 32-bit forms alike.
bool KnownType(uint8_t type) {
    static const uint8_t KNOWN[] = {0x80, 0x82, 0x88, 0x8A, 0x8B, 0x8C, 0x90, 0x91, 0x94, 0x95,
                                    0x96, 0x98, 0x99, 0x9A, 0x9C, 0x9D, 0xA0, 0xA1, 0xA2, 0xA3,
                                    0xB0, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xBC, 0xC2,
                                    0xC3, 0xC4, 0xC5, 0xC6, 0xC8, 0xC9, 0xCA, 0xCC, 0xCE};
    for (uint8_t known : KNOWN)
        if (type == known) return true;
    return false;
}

// A record whose bytes add up to zero, or whose checksum byte is zero
// (which writers may leave for "not computed").
bool RecordHolds(Reader& file, uint64_t at) {
    RecordHeader r;
    if (!file.Read(at, r) || r.length.Value() == 0 || !KnownType(r.type)) return false;
    uint64_t length = r.length.Value();
    if (!file.Has(at + sizeof r, length)) return false;
    if (file.U8(at + sizeof r + length - 1) == 0) return true;
    uint8_t sum = 0;
    for (uint64_t i = 0; i < sizeof r + length; ++i) sum = uint8_t(sum + file.U8(at + i));
    return sum == 0;
}

bool IsModuleHeader(Reader& file, uint64_t at) {
    RecordHeader r;
    if (!file.Read(at, r) || (r.type != THEADR && r.type != LHEADR)) return false;
    uint8_t nameLength = file.U8(at + sizeof r);
    return r.length.Value() == nameLength + 2u && RecordHolds(file, at) &&
           RecordHolds(file, at + sizeof r + r.length.Value());
}

// The translator comment's text, after its attribute and class bytes; some
// writers count it with a byte of its own.
std::string Translator(TextPolicy texts, Reader& file, uint64_t data, uint64_t length) {
    uint64_t text = data + 2, size = length - 3;  // the checksum byte ends the record
    if (file.U8(text) == size - 1) ++text, --size;
    return FieldText(texts, file, text, size, 60);
}

struct ModuleWalk {
    uint32_t records = 0;
    bool ended = false, wide = false;
    std::string translator;
};

// The records from `at` to the module's end: how many, 32-bit forms or
// not, and the translator's comment.
ModuleWalk WalkModule(TextPolicy texts, Reader& file, uint64_t at) {
    ModuleWalk walk;
    RecordHeader r;
    while (walk.records < RECORD_LIMIT && file.Read(at, r) && KnownType(r.type)) {
        ++walk.records;
        walk.wide |= (r.type & 1) != 0;  // the 32-bit form of a record is the odd type
        uint64_t data = at + sizeof r, length = r.length.Value();
        if (r.type == COMENT && walk.translator.empty() && length > 3 &&
            file.U8(data + 1) == COMENT_TRANSLATOR)
            walk.translator = Translator(texts, file, data, length);
        if (r.type == MODEND || r.type == MODEND32) {
            walk.ended = true;
            break;
        }
        at = data + length;
    }
    return walk;
}

// The module's name, a counted string after the header record's type and length.
std::string ModuleName(TextPolicy texts, Reader& file, uint64_t at) {
    uint64_t count = at + sizeof(RecordHeader);
    return FieldText(texts, file, count + 1, file.U8(count), 60);
}

void ReportModule(Reader& file, uint64_t at, const char* kind, Report& report) {
    std::string name = ModuleName(report.texts, file, at);
    ModuleWalk walk = WalkModule(report.texts, file, at);
    report.Add(LineKind::Format, std::string(kind) + " " + Quoted(name) + ", " +
                                     Plural(walk.records, "record") +
                                     (walk.wide ? ", 32-bit" : ""));
    if (!walk.translator.empty()) report.Add(LineKind::Translator, walk.translator);
    if (!walk.ended) report.Problem("no module end record: the object is truncated or damaged");
}

}  // namespace

bool IdentifyOmf(Reader& file, Report& report) {
    if (IsModuleHeader(file, 0)) {
        ReportModule(file, 0, "OMF object module", report);
        return true;
    }
    LibraryHeader library;
    if (!file.Read(0, library) || library.record.type != LIBRARY_HEADER) return false;
    uint64_t page = library.record.length.Value() + uint64_t(sizeof(RecordHeader));
    if (page < PAGE_SMALLEST || page > PAGE_LARGEST || (page & (page - 1)) != 0 ||
        !IsModuleHeader(file, page))
        return false;
    report.Add(LineKind::Format, "OMF object library, pages of " + Plural(page, "byte"));
    if (!file.Has(library.dictionary.Value(), library.dictionaryBlocks.Value() * DICTIONARY_BLOCK))
        report.Problem("dictionary (" + Plural(library.dictionaryBlocks.Value(), "block") + " at " +
                       Hex(library.dictionary.Value()) + ") extends past the end of the file");
    report.Add(LineKind::FirstModule, Quoted(ModuleName(report.texts, file, page)));
    return true;
}

}  // namespace qvrc
