// Writes the damaged copies of the toolchain fixtures into a folder, for
// the fuzzer's seed corpus.
#include <cstdio>
#include <fstream>
#include <string>

#include "damaged_copies.h"
#include "file_bytes.h"

namespace {

// The folder must exist already, as a stream does not create it. The prefix keeps copies of
// different formats apart when their names are the same.
bool Write(const std::string& folder, const std::string& prefix, const std::vector<damage::Copy>& copies) {
    for (const damage::Copy& copy : copies) {
        std::ofstream out(folder + "/" + prefix + copy.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(copy.bytes.data()), copy.bytes.size());
        // A stream that failed to open ignores the write and stays failed, so one check covers
        // both.
        if (!out) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_damaged FIXTURES SEEDS\n");
        return 2;
    }
    std::string fixtures = argv[1], seeds = argv[2];
    damage::Bytes elf = ReadFileBytes(fixtures + "/gcc-hardened"), macho = ReadFileBytes(fixtures + "/macho-arm64");
    // A fixture that reads as empty is skipped and counts as success. A failed ELF write ends the
    // run before the Mach-O copies.
    bool ok = (elf.empty() || Write(seeds, "elf-damaged-", damage::ElfCopies(elf))) &&
              (macho.empty() || Write(seeds, "macho-damaged-", damage::MachOCopies(macho)));
    return ok ? 0 : 1;
}
