// ar archives: static libraries, Windows import libraries, Debian packages.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/archives/archives.h"
#include "formats/shared/coff_layout.h"
#include "formats/shared/coff_machines.h"
#include "read/byte_search.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// ar: a global header, then members, each behind a 60-byte text header.
constexpr char AR_MAGIC[] = "!<arch>\n";
constexpr uint64_t AR_MAGIC_SIZE = 8;
struct ArHeader {  // text fields, blank-padded; numbers in decimal but the mode
    char name[16], date[12], uid[6], gid[6], mode[8], size[10];
    char end[2];  // "`\n"
};
static_assert(sizeof(ArHeader) == 60 && offsetof(ArHeader, size) == 48);
static_assert(offsetof(ArHeader, end) == 58);
constexpr uint32_t AR_MEMBER_LIMIT = 100000;
constexpr size_t AR_SCAN_LIMIT = 64 * 1024;  // how much of a member is searched for names
constexpr size_t NAMES_LIMIT = 64;           // more do not fit on the line anyway
constexpr uint64_t BSD_SYMBOL_ENTRY = 8;     // a name's offset and its member's
constexpr uint64_t SHORTEST_NAME = 2;        // one letter and its NUL
// HP-UX's SOM library symbol table starts with a system id and this magic.
struct SomLibraryHead {
    Be16 systemId, magic;
};
static_assert(sizeof(SomLibraryHead) == 4 && offsetof(SomLibraryHead, magic) == 2);
constexpr uint16_t SOM_LIBRARY_MAGIC = 0x0619;

// What the members of an archive are.
struct ArchiveContents {
    std::vector<std::string> names;
    uint64_t members = 0, symbols = 0;
    uint64_t longNames = 0, longNamesSize = 0;
    bool importSymbols = false, elf = false, coff = false, shortImports = false, mixed = false;
    bool som = false;  // HP-UX's index
    std::string dll;
    uint16_t machine = 0;
};

std::string LongName(TextPolicy texts, Reader& file, const ArchiveContents& contents,
                     uint64_t offset) {
    if (offset >= contents.longNamesSize) return "";
    std::vector<uint8_t> bytes = file.Block(
        contents.longNames + offset, std::min<uint64_t>(contents.longNamesSize - offset, 256));
    std::string name;
    for (uint8_t c : bytes) {
        if (c == 0 || c == '\n') break;
        name += static_cast<char>(c);
    }
    if (!name.empty() && name.back() == '/') name.pop_back();
    return Printable(texts, name, 60);
}

// A DLL name stored in the archive: a NUL-terminated text ending in ".dll".
std::string DllNameIn(const std::vector<uint8_t>& bytes) {
    std::string_view text = View(bytes);
    for (size_t at = 0; (at = Find(text, ".dll", at)) != std::string_view::npos; at += 4) {
        if (at + 4 < text.size() && text[at + 4] != 0) continue;
        size_t start = at;
        while (start > 0 && text[start - 1] >= 0x21 && text[start - 1] < 0x7F && at - start < 60)
            --start;
        if (start < at) return std::string(text.substr(start, at + 4 - start));
    }
    return "";
}

// The symbol count of the archive's index, as its kind stores it: SysV
// and 64-bit ones a big-endian count then an offset for each; BSD's the
// bytes of its entries of two little-endian words. Each symbol needs its
// entry and a name of one letter at least; a count that the member cannot
// hold is a problem.
uint64_t SymbolCount(Reader& file, const std::string& name, uint64_t data, uint64_t size,
                     Report& report) {
    bool bsd = name.rfind("__.SYMDEF", 0) == 0, wide = name == "/SYM64/";
    uint64_t field = wide ? 8 : 4, entry = bsd ? BSD_SYMBOL_ENTRY : field;
    uint64_t count = bsd    ? file.U32(data) / entry
                     : wide ? file.U64(data, true)
                            : file.U32(data, true);
    uint64_t room = size >= field ? size - field : 0;
    if (count <= room / (entry + SHORTEST_NAME)) return count;
    report.Problem("ar symbol count " + std::to_string(count) + " does not fit the index's " +
                   Plural(size, "byte"));
    return 0;
}

void SeeSymbolTable(Reader& file, const std::string& name, uint64_t data, uint64_t size,
                    ArchiveContents& contents, Report& report) {
    // HP-UX's index is a SOM library symbol table, behind its own header.
    SomLibraryHead som;
    file.ReadZeroFilled(data, som);
    if (name == "/" && som.magic.Value() == SOM_LIBRARY_MAGIC) {
        contents.som = true;
        return;
    }
    if (contents.symbols == 0) contents.symbols = SymbolCount(file, name, data, size, report);
    std::vector<uint8_t> bytes = file.Block(data, std::min<uint64_t>(size, AR_SCAN_LIMIT));
    contents.importSymbols |= Find(View(bytes), "__imp_") != std::string_view::npos;
}

void SeeMember(Reader& file, uint64_t data, uint64_t size, ArchiveContents& contents) {
    if (file.Matches(data,
                     "\x7F"
                     "ELF",
                     4))
        contents.elf = true;
    coff::AnonymousHeader head;
    file.ReadZeroFilled(data, head);
    uint16_t machine = head.sig1.Value();
    if (machine == 0 && head.sig2.Value() == coff::ANONYMOUS_SIG2) {
        contents.shortImports = true;
        machine = head.machine.Value();
    } else if (CoffMachineName(machine)) {
        contents.coff = true;
    }
    if (CoffMachineName(machine)) {
        contents.mixed |= contents.machine != 0 && contents.machine != machine;
        if (contents.machine == 0) contents.machine = machine;
    }
    if (contents.dll.empty() && (contents.importSymbols || contents.shortImports))
        contents.dll = DllNameIn(file.Block(data, std::min<uint64_t>(size, AR_SCAN_LIMIT)));
}

// Names one member and looks into it; false when its name is bookkeeping.
bool NameMember(Reader& file, const ArHeader& header, uint64_t& data, uint64_t& size,
                ArchiveContents& contents, std::string& name, Report& report) {
    name = FieldText(report.texts, header.name, sizeof header.name);
    if (name == "/" || name == "/SYM64/" || name.rfind("__.SYMDEF", 0) == 0) {
        SeeSymbolTable(file, name, data, size, contents, report);
        return false;
    }
    if (name == "//") {
        contents.longNames = data, contents.longNamesSize = size;
        return false;
    }
    uint64_t number = 0;
    if (name.size() > 1 && name[0] == '/' &&
        NumberFieldBytes(header.name + 1, sizeof header.name - 1, 10, number)) {
        name = LongName(report.texts, file, contents, number);
    } else if (name.rfind("#1/", 0) == 0 &&
               NumberFieldBytes(header.name + 3, sizeof header.name - 3, 10, number) &&
               number <= size) {
        name = FieldText(report.texts, file, data,
                         static_cast<size_t>(std::min<uint64_t>(number, 256)), 60);
        data += number, size -= number;
    } else if (!name.empty() && name.back() == '/') {
        name.pop_back();
    }
    return true;
}

void WalkArchive(Reader& file, ArchiveContents& contents, Report& report) {
    uint64_t at = AR_MAGIC_SIZE;
    for (uint32_t step = 0; step < AR_MEMBER_LIMIT && at < file.Size(); ++step) {
        ArHeader header;
        if (!file.Read(at, header) || std::memcmp(header.end, "`\n", 2) != 0) {
            report.Problem("ar member header damaged at offset " + std::to_string(at));
            return;
        }
        uint64_t size = 0;
        if (!NumberField(header.size, 10, size)) {
            report.Problem("ar member size unreadable at offset " + std::to_string(at));
            return;
        }
        uint64_t data = at + sizeof header, memberSize = size;
        bool past = !file.Has(data, size);
        std::string name;
        if (NameMember(file, header, data, memberSize, contents, name, report)) {
            ++contents.members;
            if (name.empty()) name = "(unnamed)";
            // An import library names every member after its DLL: list each name once.
            if (std::find(contents.names.begin(), contents.names.end(), name) ==
                    contents.names.end() &&
                contents.names.size() < ListLimit(report.texts, NAMES_LIMIT))
                contents.names.push_back(name);
            SeeMember(file, data, memberSize, contents);
        }
        if (past) {
            report.Problem("ar member " + Printable(report.texts, name, 40) +
                           " extends past the end of the file");
            return;
        }
        at += sizeof header + size + (size & 1);  // members start on even offsets
    }
}

std::string ArchiveKind(const ArchiveContents& contents) {
    if (!contents.names.empty() && contents.names[0] == "debian-binary")
        return "Debian binary package (ar archive)";
    if (contents.som) return "HP-UX library of SOM objects (ar archive)";
    std::string machine = contents.machine && !contents.mixed
                              ? std::string(" for ") + CoffMachineName(contents.machine)
                              : "";
    if (contents.importSymbols || contents.shortImports)
        return "Windows import library" + machine + " (ar archive)";
    if (contents.coff && !contents.elf)
        return "static library of COFF objects" + machine + " (ar archive)";
    if (contents.elf && !contents.coff) return "static library of ELF objects (ar archive)";
    return "ar archive";
}

}  // namespace

bool IdentifyAr(Reader& file, Report& report) {
    if (!file.Matches(0, AR_MAGIC, AR_MAGIC_SIZE)) return false;
    ArchiveContents contents;
    WalkArchive(file, contents, report);
    std::string line = ArchiveKind(contents) + ", " + Plural(contents.members, "member");
    if (contents.symbols) line += ", " + Plural(contents.symbols, "symbol");
    report.Add(LineKind::Format, line);
    if (!contents.dll.empty())
        report.Add(LineKind::Detail, "imports from " + Printable(report.texts, contents.dll, 60));
    if (!contents.names.empty())
        report.Add(LineKind::Members, JoinLimited(report.texts, contents.names, 100));
    return true;
}

}  // namespace qvrc
