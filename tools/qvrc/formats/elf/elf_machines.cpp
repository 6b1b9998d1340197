/*
 * Turns the e_machine number of an ELF header into a readable name. The names sit in one constant
 * table in ascending order of number, and MachineName searches it by halves. The order is checked
 * at compile time, so a misplaced entry stops the build instead of making lookups miss. A number
 * without an entry still gets a text, built from its hexadecimal form, so callers have no failure
 * to handle.
 */
#include "formats/elf/elf_machines.h"

#include <algorithm>
#include <iterator>

#include "fields/text.h"

namespace qvrc::elf {
namespace {

// The value is compared as a host integer, so the header field must be decoded from its byte order
// first.
struct Machine {
    uint16_t value;
    const char* name;
};

// The e_machine values of the System V ABI's registry, in order, named as
// their makers name them.
constexpr Machine MACHINES[] = {
    {1, "WE 32100"}, {2, "SPARC"}, {3, "x86"}, {4, "m68k"}, {5, "m88k"}, {6, "Intel MCU"},
    {7, "Intel 80860"}, {8, "MIPS"}, {9, "System/370"}, {10, "MIPS R3000 LE"},
    {15, "PA-RISC"}, {17, "Fujitsu VPP500"}, {18, "SPARC32+"}, {19, "Intel 80960"},
    {20, "PowerPC"}, {21, "PowerPC64"}, {22, "S/390"}, {23, "Cell SPU"}, {36, "NEC V800"},
    {37, "Fujitsu FR20"}, {38, "TRW RH-32"}, {39, "Motorola RCE"}, {40, "ARM"},
    {41, "Alpha"}, {42, "SuperH"}, {43, "SPARC V9"}, {44, "TriCore"}, {45, "ARC"},
    {46, "H8/300"}, {47, "H8/300H"}, {48, "H8S"}, {49, "H8/500"}, {50, "IA-64"},
    {51, "MIPS-X"}, {52, "ColdFire"}, {53, "68HC12"}, {54, "Fujitsu MMA"},
    {55, "Siemens PCP"}, {56, "Sony nCPU"}, {57, "Denso NDR1"}, {58, "StarCore"},
    {59, "Toyota ME16"}, {60, "ST100"}, {61, "TinyJ"}, {62, "x86-64"}, {63, "Sony DSP"},
    {64, "PDP-10"}, {65, "PDP-11"}, {66, "Siemens FX66"}, {67, "ST9+"}, {68, "ST7"},
    {69, "68HC16"}, {70, "68HC11"}, {71, "68HC08"}, {72, "68HC05"}, {73, "SGI SVx"},
    {74, "ST19"}, {75, "VAX"}, {76, "CRIS"}, {77, "Javelin"}, {78, "FirePath"},
    {79, "ZSP"}, {80, "MMIX"}, {81, "HUANY"}, {82, "Prism"}, {83, "AVR"},
    {84, "Fujitsu FR30"}, {85, "D10V"}, {86, "D30V"}, {87, "V850"}, {88, "M32R"},
    {89, "MN10300"}, {90, "MN10200"}, {91, "picoJava"}, {92, "OpenRISC"},
    {93, "ARCompact"}, {94, "Xtensa"}, {95, "VideoCore"}, {96, "Thompson GPP"},
    {97, "NS32000"}, {98, "Tenor TPC"}, {99, "SNP 1000"}, {100, "ST200"},
    {101, "IP2000"}, {102, "MAX"}, {103, "CompactRISC"}, {104, "F2MC16"},
    {105, "MSP430"}, {106, "Blackfin"}, {107, "S1C33"}, {108, "Sharp embedded"},
    {109, "Arca RISC"}, {110, "UniCore"}, {111, "eXcess"}, {112, "Icera DXP"},
    {113, "Nios II"}, {114, "CRX"}, {115, "XGATE"}, {116, "C16x"}, {117, "M16C"},
    {118, "dsPIC30F"}, {119, "Freescale CE"}, {120, "M32C"}, {131, "TSK3000"},
    {132, "RS08"}, {133, "SHARC"}, {134, "eCOG2"}, {135, "S+core7"}, {136, "DSP24"},
    {137, "VideoCore III"}, {138, "LatticeMico32"}, {139, "Epson C17"},
    {140, "TI C6000"}, {141, "TI C2000"}, {142, "TI C5500"}, {143, "TI ARP32"},
    {144, "TI PRU"}, {160, "MMDSP+"}, {161, "Cypress M8C"}, {162, "R32C"},
    {163, "TriMedia"}, {164, "Hexagon"}, {165, "8051"}, {166, "STxP7x"},
    {167, "Andes NDS32"}, {168, "eCOG1X"}, {169, "MAXQ30"}, {170, "XIMO16"},
    {171, "M2000"}, {172, "Cray NV2"}, {173, "Renesas RX"}, {174, "Meta"},
    {175, "Elbrus"}, {176, "eCOG16"}, {177, "CR16"}, {178, "ETPU"}, {179, "SLE9X"},
    {180, "Intel L10M"}, {181, "Intel K10M"}, {183, "AArch64"}, {185, "AVR32"},
    {186, "STM8"}, {187, "TILE64"}, {188, "TILEPro"}, {189, "MicroBlaze"}, {190, "CUDA"},
    {191, "TILE-Gx"}, {192, "CloudShield"}, {193, "Core-A 1st"}, {194, "Core-A 2nd"},
    {195, "ARCv2"}, {196, "Open8"}, {197, "RL78"}, {198, "VideoCore V"}, {199, "78K0R"},
    {200, "56800EX"}, {201, "BA1"}, {202, "BA2"}, {203, "xCORE"}, {204, "PIC"},
    {205, "Intel GT"}, {210, "KM32"}, {211, "KMX32"}, {212, "KMX16"}, {213, "KMX8"},
    {214, "KVARC"}, {215, "CDP"}, {216, "COGE"}, {217, "CoolEngine"}, {218, "NORC"},
    {219, "Kalimba"}, {220, "Z80"}, {221, "VISIUMcore"}, {222, "FT32"}, {223, "Moxie"},
    {224, "AMD GPU"}, {243, "RISC-V"}, {244, "Lanai"}, {247, "BPF"}, {251, "NEC VE"},
    {252, "C-SKY"}, {258, "LoongArch"},
    {0x9026, "Alpha"},  // the value used before one was assigned, still written
};

// A new entry goes in at its numeric place; 0x9026 stands last because it is 36902, far above 258.
// Two neighbours with the same value would pass this check, and the search would then find the
// first of them.
static_assert(std::is_sorted(std::begin(MACHINES), std::end(MACHINES),
                             [](const Machine& a, const Machine& b) { return a.value < b.value; }));

}  // namespace

std::string MachineName(uint16_t machine) {
    // The comparison takes an entry and a bare number, in the order lower_bound passes them, so no
    // Machine has to be built for the search.
    auto found = std::lower_bound(std::begin(MACHINES), std::end(MACHINES), machine,
                                  [](const Machine& m, uint16_t value) { return m.value < value; });
    // The search gives the first entry not below the number, which need not be equal: 182 lands on
    // 183, AArch64, and must not take its name. Above 0x9026 it gives the end, which has to be
    // ruled out before the entry is looked at.
    if (found != std::end(MACHINES) && found->value == machine) return found->name;
    return "machine " + Hex(machine);
}

}  // namespace qvrc::elf
