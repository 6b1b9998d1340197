// Commodore program files (PRG): a two-byte load address, then the bytes
// loaded there. Two bytes are no mark, so a program is named only when a
// BASIC program starts at the machine's BASIC start: its lines linked by
// absolute addresses that stay inside the file, each ended by a NUL right
// before the next, the chain ended by a zero link.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct BasicLineHead {
    Le16 link;    // the next line's address; 0 ends the program
    Le16 number;  // the text, tokens and characters, follows up to a NUL
};
static_assert(sizeof(BasicLineHead) == 4);
constexpr uint64_t LOAD_ADDRESS = sizeof(Le16);
constexpr uint16_t LAST_LINE_NUMBER = 63999;
constexpr uint64_t LINE_LIMIT = 10000;
constexpr uint8_t TOKEN_SYS = 0x9E;

struct Machine {
    uint16_t basicStart;
    const char* name;
};
// Where each machine's BASIC keeps its program, as their manuals give it.
const Machine MACHINES[] = {
    {0x0801, "Commodore 64"},
    {0x1C01, "Commodore 128"},
    {0x1001, "Commodore VIC-20, C16 or Plus/4"},
    {0x1201, "Commodore VIC-20 (8K expansion)"},
    {0x0401, "Commodore PET (or a VIC-20 with 3K expansion)"},
};

struct BasicProgram {
    uint64_t lines = 0;
    std::string first;  // the first line, when it is a "SYS" call: "800 SYS 2061"
    uint32_t sys = 0;   // its target address
};

// "SYS" and the digits of an address, spaces allowed between.
bool SysCall(const std::vector<uint8_t>& text, uint32_t& target) {
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size() || text[at++] != TOKEN_SYS) return false;
    while (at < text.size() && text[at] == ' ') ++at;
    target = 0;
    size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 6; ++at, ++digits)
        target = target * 10 + (text[at] - '0');
    return digits > 0 && at == text.size();
}

// False unless the lines chain forward inside the file to a zero link.
bool WalkBasic(Reader& file, uint16_t load, BasicProgram& program) {
    uint64_t at = LOAD_ADDRESS;
    for (BasicLineHead head; program.lines < LINE_LIMIT; ++program.lines) {
        if (!file.Has(at, sizeof head.link)) return false;
        uint16_t link = file.U16(at);
        if (link == 0) return program.lines > 0;
        if (!file.Read(at, head)) return false;
        uint64_t next = LOAD_ADDRESS + uint64_t(link - load);
        if (link <= load || next <= at + sizeof head || !file.Has(next, sizeof(Le16)) ||
            head.number.Value() > LAST_LINE_NUMBER)
            return false;
        std::vector<uint8_t> text = file.Block(at + sizeof head, next - at - sizeof head);
        if (text.back() != 0) return false;
        text.pop_back();
        for (uint8_t c : text)
            if (c == 0) return false;
        if (program.lines == 0 && SysCall(text, program.sys))
            program.first =
                std::to_string(head.number.Value()) + " SYS " + std::to_string(program.sys);
        at = next;
    }
    return false;
}

}  // namespace

bool IdentifyCommodoreProgram(Reader& file, Report& report) {
    uint16_t load = file.U16(0);
    const Machine* machine = nullptr;
    for (const Machine& m : MACHINES)
        if (m.basicStart == load) machine = &m;
    BasicProgram program;
    if (!machine || file.Size() > 0x10000 + LOAD_ADDRESS || !WalkBasic(file, load, program))
        return false;
    std::string line = std::string(machine->name) + " program (PRG), loads at " + Hex(load);
    line += program.first.empty() ? ", BASIC of " + Plural(program.lines, "line")
                                  : ", BASIC line \"" + program.first + "\"";
    report.Add(LineKind::Format, line);
    uint64_t end = load + file.Size() - LOAD_ADDRESS;
    if (!program.first.empty() && (program.sys < load || program.sys >= end))
        report.Problem("BASIC line calls SYS " + std::to_string(program.sys) +
                       ", outside the program's bytes at " + Hex(load) + " to " + Hex(end - 1));
    return true;
}

}  // namespace qvrc
