// Compiled units of two languages whose files start with a short mark and
// a version: Free Pascal units (.ppu: "PPU", three digits of format, then
// the compiler's version and processor) and Racket's compiled code (.zo:
// "#~", then the counted version and virtual machine names).
#include <string>

#include "fields/fields.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct PpuHeader {
    char id[3];      // "PPU"
    char format[3];  // decimal digits
    Le16 compiler;   // major << 14 | minor << 7 | release
    Le16 cpu, target;
};
static_assert(sizeof(PpuHeader) == 12);

constexpr unsigned COMPILER_MAJOR_SHIFT = 14, COMPILER_MINOR_SHIFT = 7, COMPILER_PART = 0x7F;
constexpr unsigned COMPILER_LAST_MAJOR = 9;
constexpr uint8_t RACKET_NAME_LIMIT = 32;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The compiler's processors, by their number in the unit's header.
const char* PascalCpu(uint16_t cpu) {
    struct Cpu {
        uint16_t number;
        const char* name;
    };
    static const Cpu CPUS[] = {
        {1, "i386"}, {2, "m68k"},       {4, "PowerPC"}, {5, "SPARC"},    {8, "x86-64"},
        {10, "ARM"}, {11, "PowerPC64"}, {15, "i8086"},  {16, "AArch64"},
    };
    for (const Cpu& c : CPUS)
        if (c.number == cpu) return c.name;
    return nullptr;
}

std::string CompilerVersion(uint16_t word) {
    unsigned major = word >> COMPILER_MAJOR_SHIFT;
    unsigned minor = (word >> COMPILER_MINOR_SHIFT) & COMPILER_PART, release = word & COMPILER_PART;
    if (major == 0 || major > COMPILER_LAST_MAJOR) return "";
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release);
}

// A counted name of letters, digits, dots and dashes; empty if it is not one.
std::string CountedName(Reader& file, uint64_t at) {
    uint8_t length = file.U8(at);
    if (length == 0 || length > RACKET_NAME_LIMIT || !file.Has(at + 1, length)) return "";
    std::string name;
    for (uint64_t i = 0; i < length; ++i) {
        char c = static_cast<char>(file.U8(at + 1 + i));
        bool allowed = IsDigit(c) || (c >= 'a' && c <= 'z') || c == '.' || c == '-';
        if (!allowed) return "";
        name += c;
    }
    return name;
}

}  // namespace

bool IdentifyPascalUnit(Reader& file, Report& report) {
    PpuHeader h;
    if (!file.Read(0, h) || !HasSignature(h.id, "PPU") || !IsDigit(h.format[0]) ||
        !IsDigit(h.format[1]) || !IsDigit(h.format[2]))
        return false;
    std::string line = "Free Pascal unit (.ppu), format " + std::string(h.format, 3);
    std::string compiler = CompilerVersion(h.compiler.Value());
    if (!compiler.empty()) line += ", compiler " + compiler;
    if (const char* cpu = PascalCpu(h.cpu.Value())) line += ", for " + std::string(cpu);
    report.Add(LineKind::Format, line);
    return true;
}

// "#~" alone is two bytes of text: the version must be one of digits and
// dots, and a machine's name must follow it.
bool IdentifyRacket(Reader& file, Report& report) {
    if (!file.Matches(0, "#~")) return false;
    std::string version = CountedName(file, 2);
    if (version.empty() || !IsDigit(version[0]) ||
        version.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    std::string machine = CountedName(file, 3 + version.size());
    if (machine.empty() || IsDigit(machine[0])) return false;
    report.Add(LineKind::Format,
               "Racket compiled code (.zo), version " + version + ", for " + machine);
    return true;
}

}  // namespace qvrc
