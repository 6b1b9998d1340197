// IBM PCjr cartridge images as cartridge dumpers write them: a 512-byte
// header that starts with its signature line and a line of text, then the
// cartridge's ROM, which starts as every PC option ROM does.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char SIGNATURE[] = "PCjr Cartridge image file";
constexpr uint64_t HEADER = 512;
// The ROM's header: 55 AA, then its length in 512-byte blocks.
struct OptionRom {
    uint8_t mark[2], blocks;
};
static_assert(sizeof(OptionRom) == 3);
constexpr uint8_t ROM_MARK[] = {0x55, 0xAA};
constexpr uint64_t ROM_BLOCK = 512;
constexpr size_t TEXT_LIMIT = 80;

}  // namespace

// The signature line is text; the ROM's mark where the header ends is the
// second sign.
bool IdentifyPcjrCartridge(Reader& file, Report& report) {
    constexpr uint64_t LINE_END = sizeof SIGNATURE - 1;
    uint8_t end = file.U8(LINE_END);
    OptionRom rom;
    size_t held = file.ReadZeroFilled(HEADER, rom);
    if (!file.Matches(0, SIGNATURE) || (end != '\r' && end != '\n') || held < sizeof ROM_MARK ||
        rom.mark[0] != ROM_MARK[0] || rom.mark[1] != ROM_MARK[1])
        return false;
    std::string line = "PCjr cartridge image";
    if (held == sizeof rom && rom.blocks) line += ", ROM of " + SizeText(rom.blocks * ROM_BLOCK);
    report.Add(LineKind::Format, line);
    // The line of text after the signature's: what the image holds, or who made it.
    uint64_t text = LINE_END + (end == '\r' && file.U8(LINE_END + 1) == '\n' ? 2 : 1);
    std::string raw = TextBeforeNul(file, text, TEXT_LIMIT);
    raw = raw.substr(0, raw.find_first_of("\r\n\x1A"));
    std::string comment = Printable(report.texts, Trimmed(raw), TEXT_LIMIT);
    if (!comment.empty()) report.Add(LineKind::Detail, "comment " + Quoted(comment));
    if (held == sizeof rom && !file.Has(HEADER, rom.blocks * ROM_BLOCK))
        report.Problem("PCjr cartridge ROM of " + SizeText(rom.blocks * ROM_BLOCK) +
                       " runs past the end of the file");
    return true;
}

}  // namespace qvrc
