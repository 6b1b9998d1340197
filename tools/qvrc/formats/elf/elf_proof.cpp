// An ELF file found inside another file: its identification and header as
// the format fixes them, its tables read without a fault and inside the
// file, and its extent: the tables and what its sections and segments hold.
#include <algorithm>

#include "formats/elf/elf.h"
#include "formats/elf/elf_file.h"
#include "formats/elf/elf_layout.h"
#include "formats/elf/elf_machines.h"

namespace qvrc {
namespace {

// Serves for both the version byte in e_ident and the 32-bit e_version field.
constexpr uint8_t EV_CURRENT = 1;

// The fields that have one value in every ELF file of a class.
template <typename C>
bool FixedFieldsHold(Reader& object, bool big) {
    typename C::Header header;
    if (!object.Read(0, header)) return false;
    // An entry size is compared only when its table has entries, as a file without the table may
    // leave the size zero. A header with neither table is refused, since nothing would then fix
    // its extent.
    uint16_t type = header.e_type.Value(big);
    uint16_t phnum = header.e_phnum.Value(big), shnum = header.e_shnum.Value(big);
    return header.e_version.Value(big) == EV_CURRENT && type >= elf::ET_REL &&
           type <= elf::ET_CORE && header.e_machine.Value(big) != 0 &&
           header.e_ehsize.Value(big) == sizeof header &&
           (phnum == 0 || header.e_phentsize.Value(big) == sizeof(typename C::Segment)) &&
           (shnum == 0 || header.e_shentsize.Value(big) == sizeof(typename C::Section)) &&
           (phnum != 0 || shnum != 0);
}

// An empty table counts as ending at 0, whatever its offset says. 13 entries of 56 bytes at offset
// 64 end at 64 + 728 = 792.
uint64_t TableEnd(uint64_t offset, uint64_t count, uint64_t entry) {
    return count ? offset + count * entry : 0;
}

const char* TypeName(uint16_t type) {
    static const char* const names[] = {"", "relocatable", "executable", "shared object", "core"};
    return type <= elf::ET_CORE ? names[type] : "";
}

}  // namespace

// Only rules candidates out: with fewer than 16 bytes at hand it answers true and leaves the
// decision to ProveElf. It does not look at the magic itself.
bool QuickElf(const uint8_t* mark, size_t available) {
    elf::Ident ident;
    if (available < sizeof ident) return true;
    return (mark[offsetof(elf::Ident, fileClass)] == elf::ELFCLASS32 ||
            mark[offsetof(elf::Ident, fileClass)] == elf::ELFCLASS64) &&
           (mark[offsetof(elf::Ident, data)] == elf::ELFDATA2LSB ||
            mark[offsetof(elf::Ident, data)] == elf::ELFDATA2MSB) &&
           mark[offsetof(elf::Ident, version)] == EV_CURRENT;
}

bool ProveElf(Reader& object, const ProofContext&, ObjectProof& proof) {
    elf::Ident ident;
    if (!object.Read(0, ident) || ident.version != EV_CURRENT) return false;
    // Collects the problems that loading finds; here a single one fails the proof, and none
    // reaches a user's report.
    Report scratch;
    elf::ElfFile file = elf::LoadElf(object, scratch);
    if (!file.headerComplete || !file.Known() || !scratch.problems.empty()) return false;
    bool fixed = file.Wide() ? FixedFieldsHold<elf::Class64>(object, file.Big())
                             : FixedFieldsHold<elf::Class32>(object, file.Big());
    const elf::Header& h = file.header;
    if (!fixed || (h.shnum != 0 && h.shstrndx >= h.shnum)) return false;
    uint64_t end =
        std::max(TableEnd(h.phoff, h.phnum, h.phentsize), TableEnd(h.shoff, h.shnum, h.shentsize));
    // A NOBITS section's size describes memory only and could push the end past the real file.
    for (const elf::Section& s : file.sections)
        if (s.type != elf::SHT_NOBITS) end = std::max(end, s.offset + s.size);
    // Uses the size in the file, not p_memsz, which also counts zero-filled memory.
    for (const elf::Segment& s : file.segments) end = std::max(end, s.offset + s.filesz);
    if (end > object.Size()) return false;
    std::string kind =
        std::string("ELF ") + (file.Wide() ? "64" : "32") + "-bit " + TypeName(h.type);
    proof = {kind, elf::MachineName(h.machine), true, end, false};
    return true;
}

}  // namespace qvrc
