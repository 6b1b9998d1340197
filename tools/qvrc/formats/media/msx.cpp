// MSX cartridge images: "AB", then the addresses the MSX's start-up code
// calls (initialisation, BASIC statements, devices) or runs (a BASIC
// program), and six reserved zero bytes.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct MsxHeader {
    char id[2];  // "AB"
    Le16 init, statement, device, text;
    uint8_t reserved[6];
};
static_assert(sizeof(MsxHeader) == 16 && offsetof(MsxHeader, reserved) == 10);
// A cartridge's pages lie from 0x4000 to 0xBFFF; its image starts at the
// page the entry lies in.
constexpr uint16_t PAGE_FIRST = 0x4000, PAGE_END = 0xC000, PAGE_MASK = 0xC000;

bool InPages(uint16_t address) {
    return address == 0 || (address >= PAGE_FIRST && address < PAGE_END);
}

}  // namespace

// Two letters are weak: the reserved bytes must be zero, every address in
// the cartridge's pages (none at all is no cartridge), and the entry inside
// the image.
bool IdentifyMsxRom(Reader& file, Report& report) {
    MsxHeader h;
    if (!file.Read(0, h) || !HasSignature(h.id, "AB")) return false;
    for (uint8_t b : h.reserved)
        if (b != 0) return false;
    uint16_t init = h.init.Value(), statement = h.statement.Value(), device = h.device.Value();
    uint16_t text = h.text.Value();
    if (!InPages(init) || !InPages(statement) || !InPages(device) || !InPages(text) ||
        (init | statement | device | text) == 0)
        return false;
    uint16_t entry = init ? init : statement ? statement : device ? device : text;
    if (uint64_t(entry - (entry & PAGE_MASK)) >= file.Size()) return false;
    std::vector<std::string> parts;
    if (init) parts.push_back("init " + Hex(init));
    if (statement) parts.push_back("statements " + Hex(statement));
    if (device) parts.push_back("device " + Hex(device));
    if (text) parts.push_back("BASIC program at " + Hex(text));
    report.Add(LineKind::Format, "MSX ROM cartridge, " + SizeText(file.Size()) + ", " +
                                     JoinLimited(report.texts, parts, 80, ", "));
    return true;
}

}  // namespace qvrc
