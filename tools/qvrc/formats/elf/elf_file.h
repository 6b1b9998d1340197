// An ELF file's tables, read and checked once, in the same shape for both
// classes and byte orders; what the lines are made of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/elf/elf_layout.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc::elf {

// More than these is damage, not a program; the rest is not read.
constexpr uint32_t SEGMENT_LIMIT = 256;
constexpr uint32_t SECTION_LIMIT = 4096;
constexpr uint32_t DYNAMIC_LIMIT = 1024;
constexpr uint32_t SYMBOL_LIMIT = 65536;
constexpr size_t NAME_TABLE_LIMIT = 8 << 20;  // bytes of a string table read
constexpr size_t NAME_LIMIT = 100;            // characters of one name kept

struct Header {
    uint16_t type = 0, machine = 0;
    uint64_t phoff = 0, shoff = 0;
    uint16_t phentsize = 0, phnum = 0, shentsize = 0, shnum = 0, shstrndx = 0;
    uint64_t entry = 0;  // the entry point's address
};

struct Segment {
    uint32_t type, flags;
    uint64_t offset, vaddr, filesz;
    uint64_t memsz = 0;
};

struct Section {
    std::string name;
    uint32_t type;
    uint64_t offset, size;
    uint32_t link;
    uint64_t flags = 0, addr = 0;
};

struct DynamicEntry {
    int64_t tag;
    uint64_t value;
};

struct ElfFile {
    uint8_t fileClass = 0, byteOrder = 0;  // as e_ident gives them
    bool headerComplete = false;
    Header header;
    std::vector<Segment> segments;
    std::vector<Section> sections;
    std::vector<DynamicEntry> dynamic;

    bool Wide() const { return fileClass == ELFCLASS64; }
    bool Big() const { return byteOrder == ELFDATA2MSB; }
    // A class and byte order this parser reads.
    bool Known() const {
        return (fileClass == ELFCLASS32 || fileClass == ELFCLASS64) &&
               (byteOrder == ELFDATA2LSB || byteOrder == ELFDATA2MSB);
    }
    const Segment* FindSegment(uint32_t type) const;
    const Section* FindSection(const std::string& name) const;
    const Section* FindSectionOfType(uint32_t type) const;
    // The file offset of a virtual address, through the loaded segments;
    // false when no segment holds it.
    bool FileOffset(uint64_t address, uint64_t& offset) const;
    // The value of the first dynamic entry with `tag`, or 0.
    uint64_t DynamicValue(int64_t tag) const;
};

// Reads the header and the program, section and dynamic tables, reporting
// damage as problems; what is damaged is left out.
ElfFile LoadElf(Reader& file, Report& report);

// The dynamic string table, found through its address in a loaded segment.
std::vector<uint8_t> DynamicStrings(Reader& file, const ElfFile& elf);

// A NUL-terminated text at `offset` in `table`, at most NAME_LIMIT bytes.
std::string TextAt(const std::vector<uint8_t>& table, uint64_t offset);

// The names of the symbols in a symbol table section (SHT_SYMTAB or
// SHT_DYNSYM), with whether each is defined; up to SYMBOL_LIMIT of them.
struct Symbol {
    std::string name;
    bool defined;
};
std::vector<Symbol> ReadSymbols(Reader& file, const ElfFile& elf, const Section& table,
                                Report& report);

// A section's bytes, at most `limit` of them; a problem when it lies past
// the end of the file.
std::vector<uint8_t> SectionBytes(Reader& file, const Section& section, size_t limit,
                                  Report& report);

}  // namespace qvrc::elf
