// What built an ELF program: the compilers its .comment section names, and
// the marks that language runtimes leave in it (Go's build information and
// function table, Rust's source paths).
#include "formats/elf/elf_toolchains.h"

#include <algorithm>
#include <string>

#include "fields/text.h"
#include "formats/shared/go_marks.h"
#include "formats/shared/language_markers.h"
#include "formats/shared/runtime_marks.h"
#include "read/byte_search.h"

namespace qvrc::elf {
namespace {

constexpr size_t NOTES_LIMIT = 64 * 1024;  // bytes of one note segment or section read
constexpr size_t DEBUG_INFO_HEAD = 4096;   // of .debug_info: the first units' producers

// The sections whose bytes runtimes leave their texts in.
const char* const DATA_SECTIONS[] = {".rodata", ".data", ".data.rel.ro", ".fpcdata"};

// The owners' names of the notes in one segment or section; a note that
// claims more than is left ends the walk (the build id's reader says so).
void NoteOwners(Reader& file, uint64_t offset, uint64_t size, bool big,
                std::vector<std::string>& names) {
    std::vector<uint8_t> notes = file.Block(offset, std::min<uint64_t>(size, NOTES_LIMIT));
    auto align = [](uint64_t n) { return (n + NOTE_ALIGN - 1) / NOTE_ALIGN * NOTE_ALIGN; };
    for (uint64_t at = 0; at + sizeof(ElfNote) <= notes.size();) {
        ElfNote note;
        std::copy_n(notes.begin() + at, sizeof note, reinterpret_cast<uint8_t*>(&note));
        uint64_t nameSize = note.n_namesz.Value(big), name = at + sizeof note;
        uint64_t next = name + align(nameSize) + align(note.n_descsz.Value(big));
        if (next > notes.size() || nameSize > notes.size() - name) break;
        names.push_back(TextAt(notes, name));
        at = next;
    }
}

// The names of its sections and notes, its needed libraries, its data and
// its end, for the marks that runtimes and bundlers leave.
ProgramMarks MarksOf(Reader& file, const ElfFile& elf, Report& report) {
    ProgramMarks marks;
    for (const Section& s : elf.sections) marks.names.push_back(s.name);
    for (const Segment& s : elf.segments)
        if (s.type == PT_NOTE) NoteOwners(file, s.offset, s.filesz, elf.Big(), marks.names);
    std::vector<uint8_t> strings = DynamicStrings(file, elf);
    for (const DynamicEntry& d : elf.dynamic)
        if (d.tag == DT_NEEDED) marks.libraries.push_back(TextAt(strings, d.value));
    for (const char* name : DATA_SECTIONS)
        if (const Section* s = elf.FindSection(name); s && s->type != SHT_NOBITS)
            AddSectionData(marks.data, file, s->offset, s->size);
    if (const Section* info = elf.FindSection(".debug_info")) {
        std::vector<uint8_t> head = SectionBytes(file, *info, DEBUG_INFO_HEAD, report);
        marks.debugInfo = View(head);
    }
    uint64_t size = file.Size();
    std::vector<uint8_t> tail =
        file.Block(size > RUNTIME_TAIL ? size - RUNTIME_TAIL : 0, RUNTIME_TAIL);
    marks.tail = View(tail);
    return marks;
}

// Tiny C's programs have no .comment, a PT_PHDR it marks executable, and
// relocations for the GOT in a section of that name; a guess, as the
// line says.
bool TinyCShape(const ElfFile& elf) {
    const Segment* phdr = elf.FindSegment(PT_PHDR);
    return phdr && (phdr->flags & PF_X) && !elf.FindSection(".comment") &&
           elf.FindSection(".rela.got");
}

// The program's bytes at a virtual address, through its loaded segments.
AddressReader ImageReader(Reader& file, const ElfFile& elf) {
    return [&file, &elf](uint64_t address, size_t size) {
        uint64_t offset;
        return elf.FileOffset(address, offset) ? file.Block(offset, size) : std::vector<uint8_t>();
    };
}

// Go without its build information, or with one from before Go 1.18
// (which names no version): by its function table and version string.
std::string GoFromTables(Reader& file, const ElfFile& elf, Report& report) {
    const Section* table = elf.FindSection(".gopclntab");
    if (!table) table = elf.FindSection(".data.rel.ro.gopclntab");  // a PIE's, made read-only late
    const Section* rodata = elf.FindSection(".rodata");
    if (!table) return "";
    std::vector<uint8_t> strings;
    if (rodata) strings = SectionBytes(file, *rodata, GO_STRINGS_SEARCH, report);
    return GoFromTable(SectionBytes(file, *table, GO_TABLE_HEADER, report), strings);
}

// Go by its build information, or without it by its function table and
// the sections only Go's linker makes; gccgo by the export data it keeps
// in every program; empty for other programs.
std::string GoName(Reader& file, const ElfFile& elf, Report& report) {
    std::string name;
    if (const Section* go = elf.FindSection(".go.buildinfo"))
        name = GoBuildInfo(report.texts, SectionBytes(file, *go, GO_SEARCH, report),
                           ImageReader(file, elf));
    if (!name.empty() && name != "Go") return name;
    if (std::string found = GoFromTables(file, elf, report); !found.empty()) return found;
    if (!name.empty()) return name;
    if (elf.FindSection(".go_export")) return "Go (gccgo)";
    return elf.FindSection(".gopclntab") || elf.FindSection(".note.go.buildid") ? "Go" : "";
}

}  // namespace

void AddBuiltWith(Reader& file, const ElfFile& elf, Report& report) {
    const Section* comment = elf.FindSection(".comment");
    std::vector<std::string> compilers =
        CommentCompilers(report.texts, comment ? SectionBytes(file, *comment, COMMENT_LIMIT, report)
                                               : std::vector<uint8_t>());
    bool rustNamed = std::any_of(compilers.begin(), compilers.end(),
                                 [](const std::string& c) { return c.rfind("Rust", 0) == 0; });
    std::vector<std::string> names;
    if (std::string go = GoName(file, elf, report); !go.empty()) names.push_back(go);
    const Section* rodata = elf.FindSection(".rodata");
    if (!rustNamed && rodata) {
        std::string rust = RustMarker(SectionBytes(file, *rodata, RUST_SEARCH, report));
        if (!rust.empty()) names.push_back(rust);
    }
    for (const std::string& name : RuntimeMarks(report.texts, MarksOf(file, elf, report)))
        MergeToolchain(compilers, name);
    if (TinyCShape(elf)) compilers.push_back("Tiny C (likely, by its layout)");
    // GCC's name comes with the C runtime's start files: the languages first.
    std::stable_partition(compilers.begin(), compilers.end(),
                          [](const std::string& c) { return c.rfind("GCC ", 0) != 0; });
    names.insert(names.end(), compilers.begin(), compilers.end());
    if (!names.empty())
        report.Add(
            LineKind::BuiltWith,
            JoinLimited(report.texts, names, ListRoom(report.texts, LineKind::BuiltWith), ", "));
}

}  // namespace qvrc::elf
