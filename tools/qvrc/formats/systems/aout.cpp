// a.out executables of two systems whose magics are small numbers: the
// PDP-11's (16-bit, little-endian) and Plan 9's (32-bit, big-endian, one
// magic for each processor). A small number is no mark: the segments the
// header counts must add up to the file's size.
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Recognises two a.out families by trying the PDP-11 header first and the Plan 9 one second, each
// read from offset 0. Each identifier turns the magic into a text through a lookup that gives null
// for an unknown number, then compares the size worked out from the header with the file's. The
// report is written only after every check has passed, so a false return leaves it untouched. Bss
// is reported but stays out of both sums, as it takes no room in the file.
struct Pdp11Header {
    Le16 magic, text, data, bss, symbols, entry, unused, flag;
};
struct Plan9Header {
    Be32 magic, text, data, bss, symbols, entry, spSize, pcSize;
};
static_assert(sizeof(Pdp11Header) == 16 && sizeof(Plan9Header) == 32);

// Octal: 0407 is 0x107, the number Plan 9 has for the 68020, but here it is stored as the bytes 07
// 01.
constexpr uint16_t PDP11_IMPURE = 0407, PDP11_PURE = 0410, PDP11_SEPARATE = 0411;
constexpr uint16_t PDP11_NO_RELOCATION = 1;
constexpr uint32_t PLAN9_64BIT = 0x8000;  // a 64-bit entry point follows the header
constexpr uint64_t PLAN9_ENTRY64_SIZE = 8;

const char* Pdp11Kind(uint16_t magic) {
    switch (magic) {
        case PDP11_IMPURE:
            return "0407, impure";
        case PDP11_PURE:
            return "0410, read-only text";
        case PDP11_SEPARATE:
            return "0411, separate instructions and data";
        default:
            return nullptr;
    }
}

// The magic is 4*b*b+7 for the processor's number b, 64-bit ones flagged.
const char* Plan9Processor(uint32_t magic) {
    struct Processor {
        uint32_t magic;
        const char* name;
    };
    // Flagged entries are matched whole: 0x8A97 without 0x8000 is 2711, or 4*26*26+7.
    static const Processor PROCESSORS[] = {
        {0x107, "68020"},
        {0x1EB, "386"},
        {0x2AB, "SPARC"},
        {0x407, "MIPS (big-endian)"},
        {0x517, "MIPS R4000 (big-endian)"},
        {0x647, "ARM"},
        {0x6EB, "PowerPC"},
        {0x797, "MIPS R4000 (little-endian)"},
        {0x84B, "Alpha"},
        {0x907, "MIPS (little-endian)"},
        {0x9CB, "SPARC64"},
        {0x8A97, "AMD64"},
        {0x8B6B, "PowerPC64"},
        {0x8C47, "ARM64"},
    };
    for (const Processor& p : PROCESSORS)
        if (p.magic == magic) return p.name;
    return nullptr;
}

std::string Segments(uint64_t text, uint64_t data, uint64_t bss, uint64_t symbols) {
    return "text " + Plural(text, "byte") + ", data " + Plural(data, "byte") + ", bss " +
           Plural(bss, "byte") + ", symbols " + Plural(symbols, "byte");
}

bool IdentifyPdp11(Reader& file, Report& report) {
    Pdp11Header h;
    if (!file.Read(0, h)) return false;
    const char* kind = Pdp11Kind(h.magic.Value());
    uint64_t code = uint64_t(h.text.Value()) + h.data.Value();
    // The flag is 1 when relocation was left out and 0 when it is there; larger values are refused
    // below.
    bool relocated = h.flag.Value() != PDP11_NO_RELOCATION;
    if (!kind || code == 0 || h.flag.Value() > PDP11_NO_RELOCATION) return false;
    // Relocation holds a word for each word of text and data, doubling their share: text 100, data
    // 20 and symbols 24 make 160 bytes without it, 280 with it.
    uint64_t expected = sizeof h + code * (relocated ? 2 : 1) + h.symbols.Value();
    if (expected != file.Size() || h.entry.Value() > h.text.Value()) return false;
    report.Add(LineKind::Format, std::string("PDP-11 a.out executable (") + kind + ")" +
                                     (relocated ? ", with relocation" : ""));
    report.Add(LineKind::Detail,
               Segments(h.text.Value(), h.data.Value(), h.bss.Value(), h.symbols.Value()));
    return true;
}

bool IdentifyPlan9(Reader& file, Report& report) {
    Plan9Header h;
    if (!file.Read(0, h)) return false;
    const char* processor = Plan9Processor(h.magic.Value());
    if (!processor || h.text.Value() == 0) return false;
    uint64_t header = sizeof h + (h.magic.Value() & PLAN9_64BIT ? PLAN9_ENTRY64_SIZE : 0);
    // Summed in 64 bits, so that large 32-bit counts cannot wrap round to the file's size.
    uint64_t expected = header + uint64_t(h.text.Value()) + h.data.Value() + h.symbols.Value() +
                        h.spSize.Value() + h.pcSize.Value();
    if (expected != file.Size()) return false;
    report.Add(LineKind::Format, std::string("Plan 9 a.out executable for ") + processor);
    report.Add(LineKind::Detail,
               Segments(h.text.Value(), h.data.Value(), h.bss.Value(), h.symbols.Value()));
    return true;
}

}  // namespace

bool IdentifySmallMagicAout(Reader& file, Report& report) {
    // The two cannot both match: every Plan 9 magic listed starts with two zero bytes, which the
    // PDP-11 check reads as magic 0.
    return IdentifyPdp11(file, report) || IdentifyPlan9(file, report);
}

}  // namespace qvrc
