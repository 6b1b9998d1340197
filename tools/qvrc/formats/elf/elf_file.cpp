/*
 * Reads an ELF file's header and tables into one ElfFile, whatever the class and byte order.
 * LoadElf takes the identification bytes first, since they choose the Class32 or Class64 layout
 * that the templates are built on. Load then fills the header, segments, sections and dynamic
 * entries in that order, each step using what the earlier ones stored. The symbol and string
 * readers work later, on the filled ElfFile. Table counts pass through CheckedCount, which reports
 * damage and cuts the count to what can be read.
 */
#include "formats/elf/elf_file.h"

#include <algorithm>
#include <type_traits>

#include "fields/text.h"
#include "formats/elf/elf_layout.h"
#include "read/byte_search.h"

namespace qvrc::elf {
namespace {

std::string Count(uint64_t value) { return std::to_string(value); }

// A signed field (d_tag) widened with its sign.
template <typename T>
int64_t Signed(const EitherField<T>& field, bool big) {
    // A 32-bit tag of 0xFFFFFFFF becomes -1, not 4294967295, so tags compare alike in both
    // classes.
    return static_cast<std::make_signed_t<T>>(field.Value(big));
}

// How many records of `entrySize` bytes a table of `count` at `offset` may
// be read, after its claims are checked: a wrong entry size reads none, a
// count over `limit` or past the end of the file is cut.
template <typename Raw>
uint64_t CheckedCount(Reader& file, const char* what, uint64_t offset, uint64_t count,
                      uint64_t entrySize, uint32_t limit, Report& report) {
    // An absent table may well give an entry size of 0, so a zero count returns before the size is
    // checked.
    if (count == 0) return 0;
    if (entrySize != sizeof(Raw)) {
        report.Problem(std::string(what) + " entry size " + Count(entrySize) + ", expected " +
                       Count(sizeof(Raw)));
        return 0;
    }
    if (count > limit) {
        report.Problem(std::string(what) + " count " + Count(count) + " exceeds " + Count(limit));
        count = limit;
    }
    // Dividing the bytes left avoids a product that could overflow. With 56-byte records at offset
    // 64 of a 1000-byte file, 936 / 56 gives 16, so a claimed 20 is reported and cut to 16.
    uint64_t fits = offset <= file.Size() ? (file.Size() - offset) / sizeof(Raw) : 0;
    if (fits < count) {
        report.Problem(std::string(what) + " table truncated");
        count = fits;
    }
    return count;
}

template <typename C>
Header ToHeader(const typename C::Header& h, bool big) {
    auto o = [big](const auto& field) { return field.Value(big); };
    // The values are positional and must follow the order of Header's fields; several neighbours
    // share a type, so a swap would still compile.
    return {o(h.e_type),  o(h.e_machine),   o(h.e_phoff), o(h.e_shoff),    o(h.e_phentsize),
            o(h.e_phnum), o(h.e_shentsize), o(h.e_shnum), o(h.e_shstrndx), o(h.e_entry)};
}

template <typename C>
void ReadSegments(Reader& file, ElfFile& elf, Report& report) {
    const Header& h = elf.header;
    uint64_t count = CheckedCount<typename C::Segment>(file, "program header", h.phoff, h.phnum,
                                                       h.phentsize, SEGMENT_LIMIT, report);
    for (uint64_t i = 0; i < count; ++i) {
        typename C::Segment s;
        if (!file.Read(h.phoff + i * sizeof s, s)) break;
        auto o = [&elf](const auto& field) { return field.Value(elf.Big()); };
        // The two classes store p_flags in different places; reading fields by name brings both to
        // Segment's order.
        elf.segments.push_back(
            {o(s.p_type), o(s.p_flags), o(s.p_offset), o(s.p_vaddr), o(s.p_filesz), o(s.p_memsz)});
    }
}

// Section 0 holds the real counts and name table index when the header's
// fields cannot.
template <typename C>
void ApplyExtendedNumbers(Reader& file, ElfFile& elf) {
    // A reference, so the corrected numbers are what ReadSegments and ReadSections see afterwards.
    Header& h = elf.header;
    typename C::Section first;
    if (h.shoff == 0 || !file.Read(h.shoff, first)) return;
    // Clamping to one over the limit keeps the value within 16 bits and still lets CheckedCount
    // report the excess. A real count of 65537 would otherwise be cast to 1; here it becomes 4097,
    // which is reported and cut to 4096.
    if (h.shnum == 0)
        h.shnum = static_cast<uint16_t>(
            std::min<uint64_t>(first.sh_size.Value(elf.Big()), SECTION_LIMIT + 1ull));
    if (h.phnum == PN_XNUM)
        h.phnum = static_cast<uint16_t>(
            std::min<uint64_t>(first.sh_info.Value(elf.Big()), SEGMENT_LIMIT + 1ull));
    if (h.shstrndx == SHN_XINDEX)
        h.shstrndx = static_cast<uint16_t>(first.sh_link.Value(elf.Big()));
}

template <typename C>
void ReadSections(Reader& file, ElfFile& elf, Report& report) {
    const Header& h = elf.header;
    uint64_t count = CheckedCount<typename C::Section>(file, "section header", h.shoff, h.shnum,
                                                       h.shentsize, SECTION_LIMIT, report);
    // Runs parallel to elf.sections. Names must wait until the loop is done, because the table
    // that holds them is itself one of the sections.
    std::vector<uint32_t> nameOffsets;
    for (uint64_t i = 0; i < count; ++i) {
        typename C::Section s;
        if (!file.Read(h.shoff + i * sizeof s, s)) break;
        auto o = [&elf](const auto& field) { return field.Value(elf.Big()); };
        elf.sections.push_back({"", o(s.sh_type), o(s.sh_offset), o(s.sh_size), o(s.sh_link),
                                o(s.sh_flags), o(s.sh_addr)});
        nameOffsets.push_back(o(s.sh_name));
    }
    if (elf.sections.empty()) return;
    // The sections are kept without names, so lookups by type still work.
    if (h.shstrndx >= elf.sections.size()) {
        report.Problem("section name table index " + Count(h.shstrndx) + " out of range");
        return;
    }
    std::vector<uint8_t> names =
        SectionBytes(file, elf.sections[h.shstrndx], NAME_TABLE_LIMIT, report);
    for (size_t i = 0; i < elf.sections.size(); ++i)
        elf.sections[i].name = TextAt(names, nameOffsets[i]);
}

// The dynamic table ends at DT_NULL; one that runs to the end of its
// segment without one is damaged.
template <typename C>
void ReadDynamic(Reader& file, ElfFile& elf, Report& report) {
    const Segment* table = elf.FindSegment(PT_DYNAMIC);
    if (!table) return;
    // The count comes from the segment's size, so the entry size check cannot fail here; a partial
    // last record is dropped (40 bytes of 16-byte entries give 2).
    uint64_t count = CheckedCount<typename C::Dynamic>(
        file, "dynamic", table->offset, table->filesz / sizeof(typename C::Dynamic),
        sizeof(typename C::Dynamic), DYNAMIC_LIMIT, report);
    for (uint64_t i = 0; i < count; ++i) {
        typename C::Dynamic d;
        if (!file.Read(table->offset + i * sizeof d, d)) break;
        int64_t tag = Signed(d.d_tag, elf.Big());
        if (tag == DT_NULL) return;
        elf.dynamic.push_back({tag, d.d_val.Value(elf.Big())});
    }
    // Reached when the count runs out or a read fails, and also for a segment of no bytes.
    report.Problem("dynamic table not terminated by DT_NULL");
}

// `elf` arrives with its class and byte order already set; Big() depends on them from the first
// field on.
template <typename C>
ElfFile Load(Reader& file, ElfFile elf, Report& report) {
    typename C::Header raw;
    size_t held = file.ReadZeroFilled(0, raw);
    elf.header = ToHeader<C>(raw, elf.Big());
    elf.headerComplete = held == sizeof raw;
    if (!elf.headerComplete) report.Problem("ELF header truncated");
    // The header is returned even when cut or of an unknown class, so that the format line can
    // still use its type and machine. The tables are not attempted.
    if (!elf.headerComplete || !elf.Known()) return elf;
    ApplyExtendedNumbers<C>(file, elf);
    ReadSegments<C>(file, elf, report);
    ReadSections<C>(file, elf, report);
    ReadDynamic<C>(file, elf, report);
    return elf;
}

template <typename C>
std::vector<Symbol> Symbols(Reader& file, const ElfFile& elf, const Section& table,
                            Report& report) {
    std::vector<Symbol> symbols;
    // The symbol table's link is the index of its string table's section; without that section no
    // symbols are returned.
    if (table.link >= elf.sections.size()) return symbols;
    std::vector<uint8_t> names =
        SectionBytes(file, elf.sections[table.link], NAME_TABLE_LIMIT, report);
    uint64_t count = std::min<uint64_t>(table.size / sizeof(typename C::Symbol), SYMBOL_LIMIT);
    // Memory is reserved only when the file really holds the records, not on the word of a damaged
    // size.
    if (file.Holds(table.offset, count, sizeof(typename C::Symbol)))
        symbols.reserve(static_cast<size_t>(count));
    for (uint64_t i = 1; i < count; ++i) {  // entry 0 is the null symbol
        typename C::Symbol s;
        if (!file.Read(table.offset + i * sizeof s, s)) break;
        symbols.push_back(
            {TextAt(names, s.st_name.Value(elf.Big())), s.st_shndx.Value(elf.Big()) != SHN_UNDEF});
    }
    return symbols;
}

}  // namespace

// The pointer leads into `segments`, so it lasts only as long as that vector is neither changed
// nor destroyed. The section lookups below follow the same rule.
const Segment* ElfFile::FindSegment(uint32_t type) const {
    for (const Segment& s : segments)
        if (s.type == type) return &s;
    return nullptr;
}

const Section* ElfFile::FindSection(const std::string& name) const {
    for (const Section& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

const Section* ElfFile::FindSectionOfType(uint32_t type) const {
    for (const Section& s : sections)
        if (s.type == type) return &s;
    return nullptr;
}

bool ElfFile::FileOffset(uint64_t address, uint64_t& offset) const {
    for (const Segment& s : segments) {
        // Only the part of a segment backed by file bytes counts. With vaddr 0x400000, offset
        // 0x1000 and filesz 0x200, address 0x400010 maps to 0x1010, while 0x400200 is not found.
        // Subtracting after the lower bound check avoids overflow in vaddr + filesz.
        if (s.type != PT_LOAD || address < s.vaddr || address - s.vaddr >= s.filesz) continue;
        offset = s.offset + (address - s.vaddr);
        return offset >= s.offset;  // no wrap past 2^64
    }
    return false;
}

uint64_t ElfFile::DynamicValue(int64_t tag) const {
    for (const DynamicEntry& d : dynamic)
        if (d.tag == tag) return d.value;
    // Callers cannot tell a missing entry from one whose value is 0.
    return 0;
}

ElfFile LoadElf(Reader& file, Report& report) {
    ElfFile elf;
    Ident ident;
    file.ReadZeroFilled(0, ident);
    uint8_t cls = ident.fileClass, data = ident.data;
    elf.fileClass = cls, elf.byteOrder = data;
    // An unknown class takes the 32-bit layout; Load then stops after the header.
    return elf.Wide() ? Load<Class64>(file, elf, report) : Load<Class32>(file, elf, report);
}

std::string TextAt(const std::vector<uint8_t>& table, uint64_t offset) {
    if (offset >= table.size()) return "";
    const uint8_t* start = table.data() + offset;
    // The search stops at the table's end or after NAME_LIMIT bytes, whichever comes first, so a
    // text with no NUL cannot run on.
    const uint8_t* end = start + std::min<uint64_t>(table.size() - offset, NAME_LIMIT);
    return std::string(reinterpret_cast<const char*>(start), FindByte(start, end, 0) - start);
}

std::vector<Symbol> ReadSymbols(Reader& file, const ElfFile& elf, const Section& table,
                                Report& report) {
    return elf.Wide() ? Symbols<Class64>(file, elf, table, report)
                      : Symbols<Class32>(file, elf, table, report);
}

std::vector<uint8_t> SectionBytes(Reader& file, const Section& section, size_t limit,
                                  Report& report) {
    // Such a section takes no room in the file; its size describes memory and would fail the check
    // below.
    if (section.type == SHT_NOBITS) return {};
    // The whole section must lie in the file, even when `limit` asks for just its first bytes.
    if (!file.Has(section.offset, section.size)) {
        report.Problem("section " + Printable(report.texts, section.name, 40) +
                       " lies past the end of the file");
        return {};
    }
    return file.Block(section.offset, static_cast<size_t>(std::min<uint64_t>(section.size, limit)));
}

std::vector<uint8_t> DynamicStrings(Reader& file, const ElfFile& elf) {
    uint64_t offset, size = std::min<uint64_t>(elf.DynamicValue(DT_STRSZ), NAME_TABLE_LIMIT);
    // DT_STRTAB holds an address, not a file offset. `offset` has no value until this call
    // succeeds.
    if (!elf.FileOffset(elf.DynamicValue(DT_STRTAB), offset)) return {};
    return file.Block(offset, static_cast<size_t>(size));
}

}  // namespace qvrc::elf
