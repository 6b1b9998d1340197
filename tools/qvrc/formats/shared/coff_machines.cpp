/*
 * Turns a COFF machine number into a display name through a map built on the first call and kept
 * from then on.
 */
#include "formats/shared/coff_machines.h"

#include <map>

namespace qvrc {

const char* CoffMachineName(uint16_t machine) {
    static const std::map<uint16_t, const char*> names = {
        {0x014C, "i386"},
        {0x8664, "AMD64"},
        {0x01C0, "ARM"},
        {0x01C2, "ARM Thumb"},
        {0x01C4, "ARM Thumb-2"},
        {0xAA64, "ARM64"},
        {0xA641, "ARM64EC"},
        {0xA64E, "ARM64X"},
        {0x0200, "IA-64"},
        {0x0166, "MIPS"},
        {0x01F0, "PowerPC"},
        {0x0EBC, "EFI byte code"},
        {0x5032, "RISC-V 32"},
        {0x5064, "RISC-V 64"},
        {0x6264, "LoongArch 64"},
        // Windows NT on Alpha wrote plain COFF; Alpha's own systems, ECOFF.
        {0x0184, "Alpha"},
        {0x0284, "Alpha 64"},
    };
    auto found = names.find(machine);
    // The names are string literals, so a caller may keep the pointer, but must test it for null
    // before building a string from it.
    return found != names.end() ? found->second : nullptr;
}

}  // namespace qvrc
