// Compiled terminfo entries: the terminal's names and how many capabilities
// of each kind the entry holds.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/data/data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The header: a two-byte magic (16- or 32-bit numbers), then the sizes of
// the sections that follow it.
struct TerminfoHeader {
    Le16 magic, namesSize, booleans, numbers, strings, tableSize;
};
static_assert(sizeof(TerminfoHeader) == 12);
constexpr uint16_t MAGIC_16BIT = 0x011A, MAGIC_32BIT = 0x021E;
constexpr uint16_t NAMES_LIMIT = 4096;
constexpr size_t NAME_TEXT_LIMIT = 60;

// The header counts slots up to the last one used; a capability is there
// when its flag is 1, its number or string offset not negative (absent or
// cancelled).
struct Capabilities {
    uint64_t flags = 0, numbers = 0, strings = 0;
};

uint64_t CountSet(Reader& file, uint64_t at, uint64_t count, uint64_t width) {
    uint64_t set = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t value = width == 1   ? file.U8(at + i)
                         : width == 2 ? file.U16(at + 2 * i)
                                      : file.U32(at + 4 * i);
        uint64_t sign = 1ull << (8 * width - 1);
        set += width == 1 ? value == 1 : (value & sign) == 0;
    }
    return set;
}

Capabilities Count(Reader& file, const TerminfoHeader& h, uint64_t numberSize) {
    uint64_t names = h.namesSize.Value(), booleans = h.booleans.Value();
    uint64_t flags = sizeof h + names, numbers = flags + booleans + ((names + booleans) & 1);
    uint64_t strings = numbers + h.numbers.Value() * numberSize;
    return {CountSet(file, flags, booleans, 1),
            CountSet(file, numbers, h.numbers.Value(), numberSize),
            CountSet(file, strings, h.strings.Value(), 2)};
}

}  // namespace

// Two bytes of magic are weak: the sections must fit the file, and the
// names must be printable text ending where the header says.
bool IdentifyTerminfo(Reader& file, Report& report) {
    TerminfoHeader h;
    if (!file.Read(0, h)) return false;
    uint16_t magic = h.magic.Value();
    if (magic != MAGIC_16BIT && magic != MAGIC_32BIT) return false;
    uint64_t names = h.namesSize.Value(), booleans = h.booleans.Value();
    uint64_t numberSize = magic == MAGIC_32BIT ? 4 : 2;
    uint64_t size = sizeof h + names + booleans + ((names + booleans) & 1) +
                    h.numbers.Value() * numberSize + h.strings.Value() * 2ull + h.tableSize.Value();
    if (names < 2 || names > NAMES_LIMIT || size > file.Size()) return false;
    std::string text = TextBeforeNul(file, sizeof h, static_cast<size_t>(names));
    if (text.size() != names - 1) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7F) return false;
    std::string first = text.substr(0, text.find('|'));
    Capabilities set = Count(file, h, numberSize);
    report.Add(
        LineKind::Format,
        "compiled terminfo entry " + Quoted(Printable(report.texts, first, NAME_TEXT_LIMIT)) +
            (magic == MAGIC_32BIT ? " (32-bit numbers)" : "") + ", " + Plural(set.flags, "flag") +
            ", " + Plural(set.numbers, "number") + ", " + Plural(set.strings, "string"));
    report.Add(LineKind::Names, Printable(report.texts, text, 100));
    return true;
}

}  // namespace qvrc
