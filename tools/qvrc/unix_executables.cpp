// ELF and Mach-O executables.
#include <map>
#include <string>

#include "formats.h"

namespace qvrc {
namespace {

// A value without a name is still reported, as `what` followed by its number in hex. Key is
// deduced from both the map and the value, so the two must have exactly the same type.
template <typename Key>
std::string Lookup(const std::map<Key, const char*>& names, Key key, const char* what) {
    auto found = names.find(key);
    return found != names.end() ? found->second : std::string(what) + " " + Hex(key);
}

std::string ElfMachine(uint16_t machine) {
    static const std::map<uint16_t, const char*> names = {
        {2, "SPARC"},     {3, "x86"},      {8, "MIPS"},    {20, "PowerPC"},
        {21, "PowerPC64"}, {22, "S/390"},  {40, "ARM"},    {43, "SPARC V9"},
        {50, "IA-64"},    {62, "x86-64"},  {183, "AArch64"}, {243, "RISC-V"},
        {247, "BPF"},     {258, "LoongArch"},
    };
    return Lookup(names, machine, "machine");
}

std::string ElfType(uint16_t type) {
    static const std::map<uint16_t, const char*> names = {
        {1, "relocatable"}, {2, "executable"}, {3, "shared object"}, {4, "core file"},
    };
    return Lookup(names, type, "type");
}

// Set in a CPU number to mark the 64-bit variant of the same family: 7 is i386 and 0x01000007 is
// x86_64. ARM64_32 carries a different flag, so its number is written out whole in the table.
constexpr uint32_t CPU_64 = 0x01000000;

std::string MachCpu(uint32_t cpu) {
    static const std::map<uint32_t, const char*> names = {
        {7, "i386"},   {7 | CPU_64, "x86_64"},  {12, "ARM"},  {12 | CPU_64, "ARM64"},
        {18, "PowerPC"}, {18 | CPU_64, "PowerPC64"}, {0x0200000C, "ARM64_32"},
    };
    return Lookup(names, cpu, "cpu");
}

std::string MachFileType(uint32_t type) {
    static const std::map<uint32_t, const char*> names = {
        {1, "object"},  {2, "executable"}, {4, "core"},   {5, "preload executable"},
        {6, "dynamic library"}, {7, "dynamic linker"}, {8, "bundle"},
        {9, "dynamic library stub"}, {10, "debug symbols"}, {11, "kernel extension"},
    };
    return Lookup(names, type, "file type");
}

constexpr uint32_t FAT_LIMIT = 30;  // more is not a universal binary but noise

bool IdentifyUniversal(Reader& file, bool wide, Report& report) {
    uint32_t count = file.U32(4, true);
    // Java class files share the narrow magic, and their version numbers lie where the count would
    // be. Minor 0 and major 52 read here as 52, above the limit, so the file is left unclaimed.
    if (count == 0 || count > FAT_LIMIT) return false;  // a Java class file: bytecode.cpp names it
    // An entry is five 32-bit fields, or 32 bytes when offset and size are 64-bit. Entries follow
    // the 8 bytes of magic and count, so the second narrow one starts at 28.
    uint32_t entrySize = wide ? 32 : 20;
    std::vector<std::string> cpus;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t at = 8 + uint64_t(i) * entrySize;
        // A cut table ends the loop but not the identification: the line below still gives the
        // declared count, with the CPUs read so far.
        if (!file.Has(at, entrySize)) {
            report.Problem("universal header truncated");
            break;
        }
        cpus.push_back(MachCpu(file.U32(at, true)));
        // The universal header is big-endian whatever the byte order of the programs inside.
        // Widening the offset moves the size from 12 to 16.
        uint64_t offset = wide ? file.U64(at + 8, true) : file.U32(at + 8, true);
        uint64_t size = wide ? file.U64(at + 16, true) : file.U32(at + 12, true);
        if (!file.Has(offset, size))
            report.Problem("architecture " + cpus.back() + " lies past the end of the file");
    }
    report.Add("Mach-O universal binary with " + Plural(count, "architecture") +
               (cpus.empty() ? "" : ": " + JoinLimited(cpus, 80, ", ")));
    return true;
}

}  // namespace

bool IdentifyElf(Reader& file, Report& report) {
    // The literal is split because E is a hex digit and would otherwise be taken into the \x7F
    // escape.
    if (!file.Matches(0, "\x7F" "ELF", 4)) return false;
    uint8_t cls = file.U8(4), data = file.U8(5);
    bool big = data == 2;
    std::string line = "ELF ";
    line += cls == 1 ? "32-bit" : cls == 2 ? "64-bit" : "unknown class";
    line += data == 1 ? " LSB" : data == 2 ? " MSB" : " unknown byte order";
    // The full header is 64 bytes for 64-bit files and 52 for 32-bit ones; an unknown class is
    // held to the smaller size. Type and machine sit at 16 and 18 in both layouts, so the class
    // does not affect reading them.
    if (!file.Has(0, cls == 2 ? 64 : 52)) {
        report.Add(line);
        report.Problem("ELF header truncated");
        return true;
    }
    line += " " + ElfType(file.U16(16, big)) + ", " + ElfMachine(file.U16(18, big));
    report.Add(line);
    if (cls != 1 && cls != 2) report.Problem("unknown ELF class " + std::to_string(cls));
    return true;
}

bool IdentifyMachO(Reader& file, Report& report) {
    // Read as big-endian whatever the file's order, so a little-endian file shows its magic
    // reversed: the bytes CF FA ED FE give 0xCFFAEDFE, which means 64-bit and little-endian. The
    // order found this way governs the later reads.
    uint32_t magic = file.U32(0, true);
    if (magic == 0xCAFEBABE || magic == 0xCAFEBABF)
        return IdentifyUniversal(file, magic == 0xCAFEBABF, report);
    bool big;
    int bits;
    switch (magic) {
    case 0xFEEDFACE: big = true, bits = 32; break;
    case 0xCEFAEDFE: big = false, bits = 32; break;
    case 0xFEEDFACF: big = true, bits = 64; break;
    case 0xCFFAEDFE: big = false, bits = 64; break;
    default: return false;
    }
    std::string line = "Mach-O " + std::to_string(bits) + "-bit";
    // The 64-bit header has one more 32-bit field at its end, so CPU and file type stay at 4 and
    // 12 in both. A shorter file is still claimed as Mach-O, with a problem instead of those two
    // names.
    if (!file.Has(0, bits == 64 ? 32 : 28)) {
        report.Add(line);
        report.Problem("Mach-O header truncated");
        return true;
    }
    report.Add(line + " " + MachFileType(file.U32(12, big)) + ", " + MachCpu(file.U32(4, big)));
    return true;
}

}  // namespace qvrc
