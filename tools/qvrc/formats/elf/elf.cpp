// ELF executables, libraries, objects and core files: what they are, what
// built them, how they are linked, and how they are hardened.
#include <algorithm>
#include <string>

#include "fields/text.h"
#include "formats/elf/elf.h"
#include "formats/elf/elf_file.h"
#include "formats/elf/elf_layout.h"
#include "formats/elf/elf_machines.h"
#include "formats/elf/elf_packing.h"
#include "formats/elf/elf_toolchains.h"

namespace qvrc {
namespace {

using namespace elf;

constexpr size_t INTERPRETER_LIMIT = 256;
constexpr size_t NOTES_LIMIT = 64 * 1024;  // bytes of one note segment read
constexpr size_t BUILD_ID_LIMIT = 32;      // bytes of a build id shown

bool HasInterpreter(const ElfFile& elf) { return elf.FindSegment(PT_INTERP) != nullptr; }

// A shared object that is a program: marked so by the linker, or (from
// linkers that do not mark it) one with an interpreter, no library name
// and the debugger's entry that linkers give programs only, or one with an
// entry point and no dynamic table. A plug-in module that can also be run
// (an interpreter, no name, no such entry) is a shared object.
bool IsPie(const ElfFile& elf) {
    if (elf.header.type != ET_DYN) return false;
    // Without a dynamic table no dynamic linker loads it as a library; the
    // kernel runs it where it likes: a position-independent static program.
    if (!elf.segments.empty() && !elf.FindSegment(PT_DYNAMIC)) return elf.header.entry != 0;
    if (elf.DynamicValue(DT_FLAGS_1) & DF_1_PIE) return true;
    bool debugEntry = std::any_of(elf.dynamic.begin(), elf.dynamic.end(),
                                  [](const DynamicEntry& d) { return d.tag == DT_DEBUG; });
    return HasInterpreter(elf) && elf.DynamicValue(DT_SONAME) == 0 && debugEntry;
}

bool IsProgramOrLibrary(const ElfFile& elf) {
    return elf.header.type == ET_EXEC || elf.header.type == ET_DYN;
}

std::string TypeName(const ElfFile& elf) {
    switch (elf.header.type) {
        case ET_REL:
            return "relocatable";
        case ET_EXEC:
            return "executable";
        case ET_DYN:
            // Without the tables behind the header, either may be meant.
            if (!elf.headerComplete || !elf.Known())
                return "shared object or position-independent executable";
            return IsPie(elf) ? "position-independent executable" : "shared object";
        case ET_CORE:
            return "core file";
        default:
            return "type " + Hex(elf.header.type);
    }
}

std::string FormatLine(Reader& file, const ElfFile& elf, Report& report) {
    uint8_t cls = elf.fileClass, data = elf.byteOrder;
    std::string line = "ELF ";
    line += cls == ELFCLASS32 ? "32-bit" : cls == ELFCLASS64 ? "64-bit" : "unknown class";
    line += data == ELFDATA2LSB ? " LSB" : data == ELFDATA2MSB ? " MSB" : " unknown byte order";
    if (cls != ELFCLASS32 && cls != ELFCLASS64)
        report.Problem("unknown ELF class " + std::to_string(cls));
    if (data != ELFDATA2LSB && data != ELFDATA2MSB)
        report.Problem("unknown ELF byte order " + std::to_string(data));
    // The type and machine are there from byte 20 on, even when the rest is cut.
    if (!file.Has(0, offsetof(Elf32Header, e_machine) + sizeof(Elf32Header::e_machine)))
        return line;
    line += " " + TypeName(elf) + ", " + MachineName(elf.header.machine);
    bool hasTables = !elf.segments.empty() || !elf.sections.empty();
    if (hasTables && IsProgramOrLibrary(elf))
        line += elf.FindSectionOfType(SHT_SYMTAB) ? ", not stripped" : ", stripped";
    return line;
}

// Android's ahead-of-time compiled DEX code: an OAT header ("oat\n", three
// digits of version, a NUL) starts the ELF's read-only data.
void AddAndroidOat(Reader& file, const ElfFile& elf, Report& report) {
    constexpr size_t OAT_MAGIC_SIZE = 4, OAT_VERSION_SIZE = 3, OAT_MARK_SIZE = 8;
    const Section* rodata = elf.FindSection(".rodata");
    if (!rodata) return;
    std::vector<uint8_t> head = SectionBytes(file, *rodata, OAT_MARK_SIZE, report);
    if (head.size() < OAT_MARK_SIZE || head[OAT_MARK_SIZE - 1] != 0) return;
    std::string mark(head.begin(), head.end());
    std::string version = mark.substr(OAT_MAGIC_SIZE, OAT_VERSION_SIZE);
    if (mark.compare(0, OAT_MAGIC_SIZE, "oat\n") != 0 ||
        version.find_first_not_of("0123456789") != std::string::npos)
        return;
    report.Add(LineKind::Detail, "Android OAT file (compiled DEX code), version " + version);
}

// The interpreter's path, or empty (with a problem) when there is none to
// show: the kernel runs no program whose path is empty or out of the file.
std::string Interpreter(Reader& file, const Segment& segment, Report& report) {
    if (segment.filesz == 0 || !file.Has(segment.offset, 1)) {
        report.Problem(segment.filesz == 0 ? "interpreter segment holds no bytes"
                                           : "interpreter path lies past the end of the file");
        return "";
    }
    std::vector<uint8_t> bytes =
        file.Block(segment.offset, std::min<uint64_t>(segment.filesz, INTERPRETER_LIMIT));
    auto end = std::find(bytes.begin(), bytes.end(), 0);
    std::string path(bytes.begin(), end);
    if (path.empty()) {
        report.Problem("empty interpreter path");
        return "";
    }
    if (end == bytes.end()) report.Problem("interpreter path truncated or not terminated");
    if (std::any_of(path.begin(), path.end(), [](char c) { return c > 0 && c < 0x20; }))
        report.Problem("interpreter path holds control characters");
    return Printable(report.texts, path, 60);
}

void AddLinked(Reader& file, const ElfFile& elf, Report& report) {
    std::vector<uint8_t> strings = DynamicStrings(file, elf);
    std::vector<std::string> needed;
    std::string soname;
    for (const DynamicEntry& d : elf.dynamic) {
        if (d.tag == DT_NEEDED && !TextAt(strings, d.value).empty())
            needed.push_back(Printable(report.texts, TextAt(strings, d.value), 40));
        if (d.tag == DT_SONAME) soname = Printable(report.texts, TextAt(strings, d.value), 40);
    }
    const Segment* interpreter = elf.FindSegment(PT_INTERP);
    std::string path = interpreter ? Interpreter(file, *interpreter, report) : "";
    std::string named = path.empty() ? "" : ", interpreter " + path;
    // A library that needs no others (a Perl module, say) is still loaded
    // by the dynamic linker: only programs are linked statically. Without a
    // dynamic table there is nothing to link at run time.
    bool program = elf.header.type == ET_EXEC || IsPie(elf);
    bool dynamicTable = elf.FindSegment(PT_DYNAMIC) != nullptr;
    if (!dynamicTable || (!interpreter && needed.empty() && soname.empty())) {
        if (program)
            report.Add(LineKind::Linked,
                       (IsPie(elf) ? "statically (static PIE)" : "statically") + named);
        if (program || !dynamicTable) return;
    }
    std::string line = "dynamically";
    if (!soname.empty()) line += " as " + soname;
    line += named;
    const std::string needs = ", needs ";
    if (!needed.empty() && ListRoom(report.texts, LineKind::Linked, line.size()) > needs.size() + 2)
        line +=
            needs +
            JoinLimited(report.texts, needed,
                        ListRoom(report.texts, LineKind::Linked, line.size() + needs.size()), ", ");
    report.Add(LineKind::Linked, line);
}

// Walks the notes of one segment or section; every step moves forward by a
// header at least, and a note that claims more than is left ends the walk.
std::string BuildIdIn(Reader& file, uint64_t offset, uint64_t size, bool big, Report& report) {
    std::vector<uint8_t> notes = file.Block(offset, std::min<uint64_t>(size, NOTES_LIMIT));
    auto align = [](uint64_t n) { return (n + NOTE_ALIGN - 1) / NOTE_ALIGN * NOTE_ALIGN; };
    for (uint64_t at = 0; at + sizeof(ElfNote) <= notes.size();) {
        ElfNote note;
        std::copy_n(notes.begin() + at, sizeof note, reinterpret_cast<uint8_t*>(&note));
        uint64_t nameSize = note.n_namesz.Value(big), descSize = note.n_descsz.Value(big);
        uint64_t name = at + sizeof note, desc = name + align(nameSize),
                 next = desc + align(descSize);
        if (next > notes.size() || desc + descSize > notes.size()) {
            report.Problem("note at offset " + Hex(offset + at) + " runs past its segment");
            break;
        }
        if (note.n_type.Value(big) == NT_GNU_BUILD_ID && nameSize == 4 &&
            std::equal(notes.begin() + name, notes.begin() + name + 4, "GNU")) {
            size_t shown = static_cast<size_t>(std::min<uint64_t>(descSize, BUILD_ID_LIMIT));
            return HexText(std::string(notes.begin() + desc, notes.begin() + desc + shown));
        }
        at = next;
    }
    return "";
}

void AddBuildId(Reader& file, const ElfFile& elf, Report& report) {
    std::string id;
    for (const Segment& s : elf.segments)
        if (id.empty() && s.type == PT_NOTE)
            id = BuildIdIn(file, s.offset, s.filesz, elf.Big(), report);
    if (elf.FindSegment(PT_NOTE) == nullptr)
        for (const Section& s : elf.sections)
            if (id.empty() && s.type == SHT_NOTE)
                id = BuildIdIn(file, s.offset, s.size, elf.Big(), report);
    std::string link;
    if (const Section* debugLink = elf.FindSection(".gnu_debuglink")) {
        std::vector<uint8_t> bytes = SectionBytes(file, *debugLink, INTERPRETER_LIMIT, report);
        link = Printable(report.texts, TextAt(bytes, 0), 60);
    }
    if (id.empty() && link.empty()) return;
    std::string line = id.empty() ? link : id;
    if (!id.empty() && !link.empty()) line += ", debug file " + link;
    report.Add(id.empty() ? LineKind::DebugFile : LineKind::BuildId, line);
}

// The C library itself defines the guard and the failure routine that
// every other program imports, and calls them from its own code without
// importing them: defining one is its sign of the stack protector.
bool ProvidesStackGuard(const Symbol& symbol) {
    return symbol.defined &&
           (symbol.name == "__stack_chk_fail" || symbol.name == "__stack_chk_guard");
}

// A checking function (__memcpy_chk): the form fortified calls take.
// Names of three underscores or more are the C library's own aliases and
// helpers (___printf_chk beside __printf_chk, ____longjmp_chk).
bool IsCheckingFunction(const std::string& name) {
    return name.size() > 6 && name.rfind("__", 0) == 0 && name[2] != '_' &&
           name.rfind("__stack_chk_", 0) != 0 && name.compare(name.size() - 4, 4, "_chk") == 0;
}

// The C library's objects that define a checking function beside the plain
// one: a static program that calls syslog() links __syslog_chk with it, so
// in a static program these say nothing either way.
bool DefinedBesideThePlainFunction(const std::string& name) {
    return name == "__syslog_chk" || name == "__vsyslog_chk";
}

// "fortified (N functions)", "no fortified calls", or nothing when a static
// program holds only checking functions that came in with plain ones.
void AddFortified(const std::vector<std::string>& fortified, bool unsure,
                  std::vector<std::string>& items) {
    if (!fortified.empty())
        items.push_back("fortified (" + Plural(fortified.size(), "function") + ")");
    else if (!unsure)
        items.push_back("no fortified calls");
}

// Stack protector and fortified calls, from the functions a program
// imports, or for a static one (a static PIE too, whose dynamic symbols
// serve its own relocation only) from the checking functions linked in:
// the program's calls brought them.
void AddProtection(Reader& file, const ElfFile& elf, std::vector<std::string>& items,
                   Report& report) {
    bool dynamic = HasInterpreter(elf) ||
                   std::any_of(elf.dynamic.begin(), elf.dynamic.end(),
                               [](const DynamicEntry& d) { return d.tag == DT_NEEDED; });
    // A dynamic file's checks are its imports in whichever table it keeps:
    // a debug file's dynamic symbols are gone, its symbol table holds both.
    const Section* table = dynamic ? elf.FindSectionOfType(SHT_DYNSYM) : nullptr;
    bool importsOnly = dynamic;
    if (!table) table = elf.FindSectionOfType(SHT_SYMTAB);
    if (!table) table = elf.FindSectionOfType(SHT_DYNSYM);
    if (!table) return;
    bool protector = false, unsure = false;
    std::vector<std::string> fortified;
    for (const Symbol& s : ReadSymbols(file, elf, *table, report)) {
        protector |= ProvidesStackGuard(s);
        if (importsOnly && s.defined) continue;
        protector |= s.name.rfind("__stack_chk_", 0) == 0;
        if (!IsCheckingFunction(s.name)) continue;
        if (!importsOnly && DefinedBesideThePlainFunction(s.name)) {
            unsure = true;
            continue;
        }
        if (std::find(fortified.begin(), fortified.end(), s.name) == fortified.end())
            fortified.push_back(s.name);
    }
    items.push_back(protector ? "stack protector" : "no stack protector");
    AddFortified(fortified, unsure, items);
}

void AddHardening(Reader& file, const ElfFile& elf, Report& report) {
    std::vector<std::string> items;
    if (elf.header.type == ET_EXEC || IsPie(elf)) items.push_back(IsPie(elf) ? "PIE" : "no PIE");
    const Segment* stack = elf.FindSegment(PT_GNU_STACK);
    items.push_back(!stack                  ? "stack not marked"
                    : (stack->flags & PF_X) ? "executable stack"
                                            : "NX stack");
    bool bindNow = elf.DynamicValue(DT_BIND_NOW) || (elf.DynamicValue(DT_FLAGS) & DF_BIND_NOW) ||
                   (elf.DynamicValue(DT_FLAGS_1) & DF_1_NOW);
    bool relro = elf.FindSegment(PT_GNU_RELRO) != nullptr;
    items.push_back(!relro ? "no RELRO" : bindNow ? "full RELRO" : "partial RELRO");
    AddProtection(file, elf, items, report);
    report.Add(LineKind::Hardening,
               JoinLimited(report.texts, items, ListRoom(report.texts, LineKind::Hardening), ", "));
}

// Where the detection rules look: the sections' data, and what lies behind
// the image (the furthest of its headers, tables, segments and sections),
// which is data appended to it: an archive, say.
void RecordPlaces(Reader& file, const ElfFile& elf, Report& report) {
    uint64_t size = file.Size();
    uint64_t end = elf.Wide() ? sizeof(Elf64Header) : sizeof(Elf32Header);
    auto reach = [&](uint64_t offset, uint64_t bytes) {
        if (file.Has(offset, bytes)) end = std::max(end, offset + bytes);
    };
    reach(elf.header.phoff, uint64_t(elf.header.phentsize) * elf.header.phnum);
    reach(elf.header.shoff, uint64_t(elf.header.shentsize) * elf.header.shnum);
    for (const Segment& s : elf.segments) reach(s.offset, s.filesz);
    for (const Section& s : elf.sections) {
        if (s.type == SHT_NOBITS) continue;
        reach(s.offset, s.size);
        uint64_t start = std::min(s.offset, size);
        report.places.sections.push_back({s.name, start, std::min(s.size, size - start)});
    }
    if (end < size) {
        report.places.hasOverlay = true;
        report.places.overlay = end;
    }
}

}  // namespace

bool IdentifyElf(Reader& file, Report& report) {
    if (!file.Matches(0,
                      "\x7F"
                      "ELF",
                      4))
        return false;
    ElfFile elf = LoadElf(file, report);
    report.Add(LineKind::Format, FormatLine(file, elf, report));
    if (!elf.headerComplete || !elf.Known()) return true;
    RecordPlaces(file, elf, report);
    AddBuiltWith(file, elf, report);
    AddAndroidOat(file, elf, report);
    AddBuildId(file, elf, report);
    if (!IsProgramOrLibrary(elf) || elf.segments.empty()) return true;
    AddHardening(file, elf, report);
    AddLinked(file, elf, report);
    ReportPacking(file, elf, report);
    return true;
}

}  // namespace qvrc
