// ELF's structures as the format defines them, for both classes. The parser
// reads each record whole through the Reader and takes its fields by name,
// in the byte order e_ident gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "read/layout.h"

namespace qvrc::elf {

// e_ident
constexpr uint8_t ELFCLASS32 = 1;
constexpr uint8_t ELFCLASS64 = 2;
constexpr uint8_t ELFDATA2LSB = 1;
// The order of multi-byte fields: 1 stores the least significant byte first, 2 the most
// significant. Either fields stay as stored until Value is called with the flag for big-endian.
constexpr uint8_t ELFDATA2MSB = 2;

// e_type
constexpr uint16_t ET_REL = 1;
constexpr uint16_t ET_EXEC = 2;
constexpr uint16_t ET_DYN = 3;
// ET_REL to ET_CORE run from 1 to 4 without a gap, and elf_proof.cpp relies on that: it tests the
// type as a range and uses it as an index into its names.
constexpr uint16_t ET_CORE = 4;

// p_type and p_flags
constexpr uint32_t PT_LOAD = 1;
constexpr uint32_t PT_DYNAMIC = 2;
constexpr uint32_t PT_INTERP = 3;
constexpr uint32_t PT_NOTE = 4;
constexpr uint32_t PT_PHDR = 6;
constexpr uint32_t PT_GNU_STACK = 0x6474E551;
constexpr uint32_t PT_GNU_RELRO = 0x6474E552;
constexpr uint32_t PF_X = 1;
constexpr uint32_t PF_W = 2;

// sh_type
constexpr uint32_t SHT_SYMTAB = 2;
constexpr uint32_t SHT_NOTE = 7;
// Such a section has a size but no bytes in the file, as .bss does, so its sh_size must not count
// towards the file's extent.
constexpr uint32_t SHT_NOBITS = 8;
constexpr uint32_t SHT_DYNSYM = 11;
constexpr uint64_t SHF_ALLOC = 0x2;  // sh_flags: occupies memory when the program runs
constexpr uint16_t SHN_UNDEF = 0;
constexpr uint16_t SHN_XINDEX = 0xFFFF;  // the real index lies in section 0
constexpr uint16_t PN_XNUM = 0xFFFF;     // the real count lies in section 0

// d_tag and the flags of DT_FLAGS and DT_FLAGS_1
constexpr int64_t DT_NULL = 0;
constexpr int64_t DT_NEEDED = 1;
// The value is a virtual address, not a file offset, so it must be mapped through the PT_LOAD
// segments before the strings can be read.
constexpr int64_t DT_STRTAB = 5;
constexpr int64_t DT_STRSZ = 10;
constexpr int64_t DT_SONAME = 14;
constexpr int64_t DT_DEBUG = 21;
// Binding at load time can be asked for in three ways: by this tag's presence, by DF_BIND_NOW in
// DT_FLAGS or by DF_1_NOW in DT_FLAGS_1.
constexpr int64_t DT_BIND_NOW = 24;
constexpr int64_t DT_FLAGS = 30;
constexpr int64_t DT_FLAGS_1 = 0x6FFFFFFB;
constexpr uint64_t DF_BIND_NOW = 0x8;
constexpr uint64_t DF_1_NOW = 0x1;
// A position-independent executable has type ET_DYN, just as a shared library does; this flag
// tells them apart.
constexpr uint64_t DF_1_PIE = 0x08000000;

// Notes
constexpr uint32_t NT_GNU_BUILD_ID = 3;
// A note's name and descriptor are each padded to this boundary, while the sizes in its header
// leave the padding out: a name of 5 bytes takes 8.
constexpr uint32_t NOTE_ALIGN = 4;

// Holds single bytes only, so it can be read before the class and byte order are known.
struct Ident {      // e_ident: the same in both classes
    char magic[4];  // "\x7F" "ELF"
    uint8_t fileClass, data, version, osAbi, abiVersion;
    uint8_t padding[7];
};
struct Elf32Header {
    Ident e_ident;
    Either16 e_type, e_machine;
    Either32 e_version, e_entry, e_phoff, e_shoff, e_flags;
    Either16 e_ehsize, e_phentsize, e_phnum, e_shentsize, e_shnum, e_shstrndx;
};
// The entry point and the two table offsets grow from 4 to 8 bytes each: 52 + 3 * 4 = 64.
struct Elf64Header {
    Ident e_ident;
    Either16 e_type, e_machine;
    Either32 e_version;
    Either64 e_entry, e_phoff, e_shoff;
    Either32 e_flags;
    Either16 e_ehsize, e_phentsize, e_phnum, e_shentsize, e_shnum, e_shstrndx;
};
struct Elf32Segment {
    Either32 p_type, p_offset, p_vaddr, p_paddr, p_filesz, p_memsz, p_flags, p_align;
};
// p_flags stands second here but seventh in the 32-bit record. Up here it fills the 4 bytes after
// p_type, so that p_offset starts at 8 without padding.
struct Elf64Segment {
    Either32 p_type, p_flags;
    Either64 p_offset, p_vaddr, p_paddr, p_filesz, p_memsz, p_align;
};
struct Elf32Section {
    Either32 sh_name, sh_type, sh_flags, sh_addr, sh_offset, sh_size, sh_link, sh_info,
        sh_addralign, sh_entsize;
};
struct Elf64Section {
    Either32 sh_name, sh_type;
    Either64 sh_flags, sh_addr, sh_offset, sh_size;
    Either32 sh_link, sh_info;
    Either64 sh_addralign, sh_entsize;
};
struct Elf32Dynamic {  // d_tag is signed
    Either32 d_tag;
    Either32 d_val;
};
struct Elf64Dynamic {
    Either64 d_tag;
    Either64 d_val;
};
struct Elf32Symbol {
    Either32 st_name, st_value, st_size;
    uint8_t st_info, st_other;
    Either16 st_shndx;
};
// The order differs from the 32-bit symbol: the small fields come first, which puts st_value at
// offset 8. Hence st_shndx lies at 6 here and at 14 there.
struct Elf64Symbol {
    Either32 st_name;
    uint8_t st_info, st_other;
    Either16 st_shndx;
    Either64 st_value, st_size;
};
struct ElfNote {
    Either32 n_namesz, n_descsz, n_type;
};

// The records are filled straight from the file's bytes, so padding or a field out of place would
// make later fields read the wrong bytes. These checks stop the build instead.
static_assert(sizeof(Ident) == 16 && offsetof(Ident, fileClass) == 4 && offsetof(Ident, data) == 5);
static_assert(sizeof(Elf32Header) == 52);
static_assert(offsetof(Elf32Header, e_type) == 16);
static_assert(offsetof(Elf32Header, e_machine) == 18);
static_assert(offsetof(Elf32Header, e_phoff) == 28);
static_assert(offsetof(Elf32Header, e_shoff) == 32);
static_assert(offsetof(Elf32Header, e_phentsize) == 42);
static_assert(offsetof(Elf32Header, e_shstrndx) == 50);
static_assert(sizeof(Elf64Header) == 64);
static_assert(offsetof(Elf64Header, e_machine) == 18);
static_assert(offsetof(Elf64Header, e_phoff) == 32);
static_assert(offsetof(Elf64Header, e_shoff) == 40);
static_assert(offsetof(Elf64Header, e_phentsize) == 54);
static_assert(offsetof(Elf64Header, e_shstrndx) == 62);
static_assert(sizeof(Elf32Segment) == 32);
static_assert(offsetof(Elf32Segment, p_filesz) == 16);
static_assert(offsetof(Elf32Segment, p_flags) == 24);
static_assert(sizeof(Elf64Segment) == 56);
static_assert(offsetof(Elf64Segment, p_flags) == 4);
static_assert(offsetof(Elf64Segment, p_filesz) == 32);
static_assert(sizeof(Elf32Section) == 40);
static_assert(offsetof(Elf32Section, sh_offset) == 16);
static_assert(offsetof(Elf32Section, sh_link) == 24);
static_assert(sizeof(Elf64Section) == 64);
static_assert(offsetof(Elf64Section, sh_offset) == 24);
static_assert(offsetof(Elf64Section, sh_link) == 40);
static_assert(offsetof(Elf64Section, sh_entsize) == 56);
static_assert(sizeof(Elf32Dynamic) == 8);
static_assert(sizeof(Elf64Dynamic) == 16);
static_assert(sizeof(Elf32Symbol) == 16);
static_assert(offsetof(Elf32Symbol, st_shndx) == 14);
static_assert(sizeof(Elf64Symbol) == 24);
static_assert(offsetof(Elf64Symbol, st_shndx) == 6);
static_assert(sizeof(ElfNote) == 12);

// The records of one class, for the parser's templates.
struct Class32 {
    using Header = Elf32Header;
    using Segment = Elf32Segment;
    using Section = Elf32Section;
    using Dynamic = Elf32Dynamic;
    using Symbol = Elf32Symbol;
};
// Must offer the same alias names as Class32, because templates such as FixedFieldsHold reach the
// records through them.
struct Class64 {
    using Header = Elf64Header;
    using Segment = Elf64Segment;
    using Section = Elf64Section;
    using Dynamic = Elf64Dynamic;
    using Symbol = Elf64Symbol;
};

}  // namespace qvrc::elf
