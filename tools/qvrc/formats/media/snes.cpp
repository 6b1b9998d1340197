// Super Nintendo ROM images: the internal header's title and mapping, by
// its checksum and that checksum's complement.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct SnesHeader {
    char title[21];
    uint8_t mapMode, cartridgeType, romSize, ramSize, region, developer, version;
    Le16 complement, checksum;
};
static_assert(offsetof(SnesHeader, complement) == 28 && sizeof(SnesHeader) == 32);
constexpr uint64_t LOROM_HEADER = 0x7FC0, HIROM_HEADER = 0xFFC0;
constexpr uint64_t COPIER_HEADER = 512;                    // some dumps carry one before the ROM
constexpr uint8_t ROM_SIZE_FIRST = 8, ROM_SIZE_LAST = 13;  // 2^n KiB: 256 KiB to 8 MiB

bool HeaderAt(Reader& file, uint64_t at, SnesHeader& h) {
    if (!file.Read(at, h) || (h.complement.Value() ^ h.checksum.Value()) != 0xFFFF ||
        h.romSize < ROM_SIZE_FIRST || h.romSize > ROM_SIZE_LAST)
        return false;
    for (char c : h.title)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    return true;
}

}  // namespace

// No magic at all: the checksum and its complement must add up, the title
// be text and the size code one that exists.
bool IdentifySnesRom(Reader& file, Report& report) {
    uint64_t copier = file.Size() % 1024 == COPIER_HEADER ? COPIER_HEADER : 0;
    SnesHeader h;
    const char* mapping = nullptr;
    if (HeaderAt(file, copier + LOROM_HEADER, h))
        mapping = "LoROM";
    else if (HeaderAt(file, copier + HIROM_HEADER, h))
        mapping = "HiROM";
    else
        return false;
    report.Add(LineKind::Format, std::string("Super Nintendo ROM (") + mapping + "), title " +
                                     Quoted(FieldText(report.texts, h.title)) + ", " +
                                     SizeText(1024ull << h.romSize) +
                                     (copier ? ", behind a copier header" : ""));
    return true;
}

}  // namespace qvrc
