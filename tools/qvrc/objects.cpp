// Libraries and object files: ar archives (static libraries, Windows import
// libraries, Debian packages) and COFF objects (plain, big and short import).
#include <algorithm>
#include <string>
#include <vector>

#include "coff_machines.h"
#include "fields.h"
#include "formats.h"

namespace qvrc {
namespace {

// ar: a global header, then members, each behind a 60-byte text header.
constexpr char AR_MAGIC[] = "!<arch>\n";
// Has the same length as AR_MAGIC, so AR_MAGIC_SIZE serves both comparisons in IdentifyAr.
constexpr char AR_THIN_MAGIC[] = "!<thin>\n";
constexpr uint64_t AR_MAGIC_SIZE = 8;
constexpr uint64_t AR_HEADER_SIZE = 60;
constexpr uint64_t AR_NAME = 0, AR_NAME_WIDTH = 16;
constexpr uint64_t AR_SIZE = 48, AR_SIZE_WIDTH = 10;
constexpr uint64_t AR_END = 58;  // "`\n"
// Bounds the walk, since an archive of empty members advances by just 60 bytes a step.
constexpr uint32_t AR_MEMBER_LIMIT = 100000;
constexpr size_t AR_SCAN_LIMIT = 64 * 1024;  // how much of a member is searched for names
constexpr size_t NAMES_LIMIT = 64;           // more do not fit on the line anyway

// COFF file header (IMAGE_FILE_HEADER) and section header.
constexpr uint64_t COFF_MACHINE = 0, COFF_SECTIONS = 2, COFF_SYMBOL_TABLE = 8,
                   COFF_SYMBOLS = 12, COFF_OPTIONAL_SIZE = 16, COFF_CHARACTERISTICS = 18;
constexpr uint64_t COFF_HEADER_SIZE = 20;
// A big object's symbol record is two bytes longer, so the end of the symbol table, where the
// string table begins, depends on which kind is read.
constexpr uint64_t COFF_SYMBOL_SIZE = 18, BIGOBJ_SYMBOL_SIZE = 20;
constexpr uint64_t SECTION_HEADER_SIZE = 40, SECTION_RAW_SIZE = 16, SECTION_RAW_POINTER = 20;
constexpr uint16_t IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002;
constexpr uint32_t COFF_SECTION_LIMIT = 65279;  // the most a plain object can number
constexpr uint32_t SECTION_LIST_LIMIT = 200;    // names read for the report

// The big object header (ANON_OBJECT_HEADER_BIGOBJ) and the short import
// object (IMPORT_OBJECT_HEADER) both start with machine 0 and 0xFFFF.
constexpr uint64_t ANON_SIG2 = 2, ANON_VERSION = 4, ANON_MACHINE = 6;
constexpr uint64_t BIGOBJ_CLASS = 12, BIGOBJ_SECTIONS = 44, BIGOBJ_SYMBOL_TABLE = 48,
                   BIGOBJ_SYMBOLS = 52, BIGOBJ_HEADER_SIZE = 56;
constexpr uint8_t BIGOBJ_CLASS_ID[16] = {0xC7, 0xA1, 0xBA, 0xD1, 0xEE, 0xBA, 0xA9, 0x4B,
                                         0xAF, 0x20, 0xFA, 0xF6, 0x6A, 0xA4, 0xDC, 0xB8};
constexpr uint64_t IMPORT_DATA_SIZE = 12, IMPORT_TYPE = 18, IMPORT_HEADER_SIZE = 20;
constexpr uint16_t IMPORT_TYPE_MASK = 0x3, IMPORT_LAST_TYPE = 2;  // code, data, const

// What the plain and the big format have in common once their headers are read, so that one set of
// report functions serves both. table and symbolTable are file offsets. IdentifyAnonymousObject
// fills the fields by position, so their order here must match its initializer.
struct CoffShape {
    bool big = false;
    uint16_t machine = 0;
    uint32_t sections = 0, symbols = 0;
    uint64_t table = 0, symbolTable = 0, symbolSize = COFF_SYMBOL_SIZE;
};

// The section names, long ones ("/4") looked up in the string table.
std::string SectionName(Reader& file, uint64_t header, const CoffShape& shape) {
    std::string name = FieldText(file, header, 8, 8);
    // Only a slash followed by a digit refers to the string table; any other name, including one
    // that starts with two slashes, is returned as it stands.
    if (name.size() < 2 || name[0] != '/' || name[1] < '0' || name[1] > '9') return name;
    uint64_t offset = 0;
    NumberField(file, header + 1, 7, 10, offset);
    // The string table begins right behind the last symbol. With symbolTable 1000, 10 symbols and
    // 18 bytes each it starts at 1180, so "/4" is read at 1184. Offsets count from the table's own
    // four-byte size field, which makes 4 the first usable one.
    uint64_t strings = shape.symbolTable + uint64_t(shape.symbols) * shape.symbolSize;
    std::string full = FieldText(file, strings + offset, 64, 40);
    // An offset that leads to no text keeps the short form, so the report still shows something
    // for the section.
    return full.empty() ? name : full;
}

// Lists the section names and checks that raw data and symbols lie within the file. Problems are
// added along the way, and the names gathered up to a truncation are still reported.
void ReportCoffSections(Reader& file, const CoffShape& shape, Report& report) {
    std::vector<std::string> names;
    // The cap also bounds the checks below: sections past the first 200 are neither named nor
    // tested.
    uint32_t listed = std::min(shape.sections, SECTION_LIST_LIMIT);
    for (uint32_t i = 0; i < listed; ++i) {
        uint64_t at = shape.table + uint64_t(i) * SECTION_HEADER_SIZE;
        if (!file.Has(at, SECTION_HEADER_SIZE)) {
            report.Problem("section table truncated");
            break;
        }
        std::string name = SectionName(file, at, shape);
        // Keeps names.back() fit for the problem text below, which needs an entry for this
        // section.
        names.push_back(name.empty() ? "(unnamed)" : name);
        uint64_t size = file.U32(at + SECTION_RAW_SIZE), pointer = file.U32(at + SECTION_RAW_POINTER);
        // A zero size or a zero pointer means the section has no bytes in the file, as with
        // uninitialized data, so there is nothing to overrun.
        if (size != 0 && pointer != 0 && !file.Has(pointer, size))
            report.Problem("section " + names.back() + " extends past the end of the file");
    }
    if (!names.empty()) report.Add(LineKind::Sections, "sections: " + JoinLimited(names, 100));
    // The product needs 64 bits: 0xFFFFFFFF symbols of 20 bytes would wrap in 32 and could then
    // seem to fit.
    if (!file.Has(shape.symbolTable, uint64_t(shape.symbols) * shape.symbolSize))
        report.Problem("symbol table extends past the end of the file");
}

// Needs a machine that CoffMachineName knows, because its result goes straight into the text and
// is null for others. Both callers test this before they get here.
void ReportCoff(Reader& file, const CoffShape& shape, Report& report) {
    report.Add(LineKind::Format, std::string(shape.big ? "COFF big object file" : "COFF object file") +
                                     " for " + CoffMachineName(shape.machine) + ", " +
                                     Plural(shape.sections, "section") + ", " +
                                     Plural(shape.symbols, "symbol"));
    ReportCoffSections(file, shape, report);
}

// A plain object has only a two-byte machine to go by: the rest of its
// header and its first section header must make sense too.
bool IsPlainCoff(Reader& file, CoffShape& shape) {
    // The shape is filled before anything is tested, so its contents mean something only when the
    // function returns true.
    shape.machine = file.U16(COFF_MACHINE);
    shape.sections = file.U16(COFF_SECTIONS);
    shape.symbols = file.U32(COFF_SYMBOLS);
    shape.symbolTable = file.U32(COFF_SYMBOL_TABLE);
    shape.table = COFF_HEADER_SIZE;
    // Zero sections is refused because the tests below need a first section header to look at.
    if (!CoffMachineName(shape.machine) || shape.sections == 0 || shape.sections > COFF_SECTION_LIMIT)
        return false;
    // Linked images carry an optional header and the executable flag; an object file has neither.
    if (file.U16(COFF_OPTIONAL_SIZE) != 0 ||
        (file.U16(COFF_CHARACTERISTICS) & IMAGE_FILE_EXECUTABLE_IMAGE))
        return false;
    // Must come before the name bytes are read; the headers of further sections are left to
    // ReportCoffSections.
    if (!file.Has(shape.table, SECTION_HEADER_SIZE)) return false;
    // Section names usually start with a dot, a letter, an underscore or, for long names, a slash.
    // A leading digit or NUL is taken as a sign of unrelated data.
    uint8_t first = file.U8(shape.table);
    if (first != '.' && first != '/' && first != '_' && !(first >= 'A' && first <= 'z')) return false;
    // All eight bytes count, also those behind the first NUL: each must be NUL or printable ASCII.
    for (uint64_t i = 0; i < 8; ++i) {
        uint8_t c = file.U8(shape.table + i);
        if (c != 0 && (c < 0x20 || c >= 0x7F)) return false;
    }
    // A symbol table cannot overlap the headers, so with symbols present it starts at 20 + 40 = 60
    // or later. Without symbols the pointer is not looked at.
    return shape.symbols == 0 || shape.symbolTable >= shape.table + SECTION_HEADER_SIZE;
}

// Tells the two kinds apart by version and class identifier. Each false return comes before
// anything is added to the report, so another identifier can still try the file.
bool IdentifyAnonymousObject(Reader& file, Report& report) {
    if (file.U16(COFF_MACHINE) != 0 || file.U16(ANON_SIG2) != 0xFFFF) return false;
    uint16_t version = file.U16(ANON_VERSION), machine = file.U16(ANON_MACHINE);
    if (!CoffMachineName(machine)) return false;
    // Starts out zeroed, and the identifier it is compared with has no zero byte, so bytes that
    // were not read cannot match.
    uint8_t classId[16] = {};
    file.Bytes(BIGOBJ_CLASS, classId, sizeof classId);
    if (version >= 2 && std::equal(classId, classId + 16, BIGOBJ_CLASS_ID)) {
        CoffShape shape{true, machine, file.U32(BIGOBJ_SECTIONS), file.U32(BIGOBJ_SYMBOLS),
                        BIGOBJ_HEADER_SIZE, file.U32(BIGOBJ_SYMBOL_TABLE), BIGOBJ_SYMBOL_SIZE};
        ReportCoff(file, shape, report);
        return true;
    }
    uint32_t dataSize = file.U32(IMPORT_DATA_SIZE);
    // The type sits in the low two bits, where 3 is undefined: a field of 0x0004 gives 0 and
    // passes, 0x0007 gives 3 and is refused.
    if (version != 0 || (file.U16(IMPORT_TYPE) & IMPORT_TYPE_MASK) > IMPORT_LAST_TYPE) return false;
    // Two NUL-terminated strings follow the fixed header, first the symbol and then the DLL it
    // comes from.
    std::string symbol = FieldText(file, IMPORT_HEADER_SIZE, 256, 60);
    std::string library = FieldText(file, IMPORT_HEADER_SIZE + symbol.size() + 1, 256, 60);
    report.Add(LineKind::Format, std::string("Windows import object for ") + CoffMachineName(machine) +
                                     ": " + Quoted(symbol) + " from " + Quoted(library));
    // dataSize counts the bytes behind the 20-byte header. It is widened first, so a huge value
    // cannot wrap and pass.
    if (IMPORT_HEADER_SIZE + uint64_t(dataSize) > file.Size()) report.Problem("import object truncated");
    return true;
}

// What the members of an archive are.
struct ArchiveContents {
    // Distinct names in archive order, at most NAMES_LIMIT of them; members counts repeated names
    // too. ArchiveKind relies on the first entry being the first member.
    std::vector<std::string> names;
    uint64_t members = 0, symbols = 0;
    // File offset and size of the "//" member. Both stay zero until NameMember meets it, and
    // LongName then finds nothing.
    uint64_t longNames = 0, longNamesSize = 0;
    bool importSymbols = false, elf = false, coff = false, shortImports = false, mixed = false;
    std::string dll;
    // The first known machine seen, with 0 for none yet; mixed records that a later member had
    // another one.
    uint16_t machine = 0;
};

// Looks up a "/123" style name. The long name table must have come earlier in the archive; an
// offset outside it gives an empty name, which WalkArchive lists as unnamed.
std::string LongName(Reader& file, const ArchiveContents& contents, uint64_t offset) {
    if (offset >= contents.longNamesSize) return "";
    std::vector<uint8_t> bytes = file.Block(contents.longNames + offset,
                                            std::min<uint64_t>(contents.longNamesSize - offset, 256));
    std::string name;
    // Entries end in a NUL or, in the GNU form, in a slash and a newline. The loop stops at the
    // terminator and the slash is dropped afterwards.
    for (uint8_t c : bytes) {
        if (c == 0 || c == '\n') break;
        name += static_cast<char>(c);
    }
    if (!name.empty() && name.back() == '/') name.pop_back();
    return Printable(name, 60);
}

// A DLL name stored in the archive: a NUL-terminated text ending in ".dll".
std::string DllNameIn(const std::vector<uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    for (size_t at = 0; (at = text.find(".dll", at)) != std::string::npos; at += 4) {
        // Text such as "a.dll.config" goes on past the suffix, so the search moves to the next
        // hit.
        if (at + 4 < text.size() && text[at + 4] != 0) continue;
        // Walks back over printable characters other than spaces, at most 60 of them. For a NUL,
        // then "KERNEL32.dll", the suffix is at 9, start ends at 1, and 12 characters are
        // returned. A bare ".dll" has nothing before it and is passed over.
        size_t start = at;
        while (start > 0 && text[start - 1] >= 0x21 && text[start - 1] < 0x7F && at - start < 60) --start;
        if (start < at) return text.substr(start, at + 4 - start);
    }
    return "";
}

void SeeSymbolTable(Reader& file, uint64_t data, uint64_t size, ArchiveContents& contents) {
    // Windows libraries carry a second "/" member with another layout, so a count once found is
    // kept.
    if (contents.symbols == 0) contents.symbols = file.U32(data, true);  // SysV: big-endian count
    std::vector<uint8_t> bytes = file.Block(data, std::min<uint64_t>(size, AR_SCAN_LIMIT));
    std::string text(bytes.begin(), bytes.end());
    // Names with this prefix stand for import address table slots. SeeMember reads the flag, which
    // works because the symbol table precedes the members.
    contents.importSymbols |= text.find("__imp_") != std::string::npos;
}

void SeeMember(Reader& file, uint64_t data, uint64_t size, ArchiveContents& contents) {
    // The literal is split because E is a hex digit and would otherwise become part of the escape.
    if (file.Matches(data, "\x7F" "ELF", 4)) contents.elf = true;
    uint16_t machine = file.U16(data);
    // Short import headers keep their machine at offset 6, behind the two signature words, so it
    // is fetched from there before the common check below.
    if (machine == 0 && file.U16(data + ANON_SIG2) == 0xFFFF) {
        contents.shortImports = true;
        machine = file.U16(data + ANON_MACHINE);
    } else if (CoffMachineName(machine)) {
        contents.coff = true;
    }
    if (CoffMachineName(machine)) {
        contents.mixed |= contents.machine != 0 && contents.machine != machine;
        if (contents.machine == 0) contents.machine = machine;
    }
    // Searched only where an import library is suspected, and only until one name is found,
    // because each search reads up to 64 KiB.
    if (contents.dll.empty() && (contents.importSymbols || contents.shortImports))
        contents.dll = DllNameIn(file.Block(data, std::min<uint64_t>(size, AR_SCAN_LIMIT)));
}

// Names one member and looks into it; false when its name is bookkeeping.
bool NameMember(Reader& file, uint64_t at, uint64_t& data, uint64_t& size,
                ArchiveContents& contents, std::string& name) {
    name = FieldText(file, at + AR_NAME, AR_NAME_WIDTH, 16);
    // The GNU and Windows, 64-bit and BSD names of the symbol table. A prefix test covers the
    // longer BSD variants.
    if (name == "/" || name == "/SYM64/" || name.rfind("__.SYMDEF", 0) == 0) {
        SeeSymbolTable(file, data, size, contents);
        return false;
    }
    if (name == "//") {
        contents.longNames = data, contents.longNamesSize = size;
        return false;
    }
    // On the BSD path data and size are changed for the caller: "#1/20" in a member of 120 bytes
    // takes the name from the first 20 and leaves 100 of content. The test number <= size keeps
    // that subtraction from wrapping.
    uint64_t number = 0;
    if (name.size() > 1 && name[0] == '/' && NumberField(file, at + AR_NAME + 1, 15, 10, number)) {
        name = LongName(file, contents, number);
    } else if (name.rfind("#1/", 0) == 0 && NumberField(file, at + AR_NAME + 3, 13, 10, number) &&
               number <= size) {
        name = FieldText(file, data, static_cast<size_t>(std::min<uint64_t>(number, 256)), 60);
        data += number, size -= number;
    } else if (!name.empty() && name.back() == '/') {
        // GNU archives end short names with a slash, so "foo.o/" becomes "foo.o".
        name.pop_back();
    }
    return true;
}

void WalkArchive(Reader& file, ArchiveContents& contents, Report& report) {
    uint64_t at = AR_MAGIC_SIZE;
    // Comparing with < lets an archive end without the pad byte of an odd last member, where at
    // lands one past the end.
    for (uint32_t step = 0; step < AR_MEMBER_LIMIT && at < file.Size(); ++step) {
        if (!file.Has(at, AR_HEADER_SIZE) || !file.Matches(at + AR_END, "`\n", 2)) {
            report.Problem("ar member header damaged at offset " + std::to_string(at));
            return;
        }
        uint64_t size = 0;
        if (!NumberField(file, at + AR_SIZE, AR_SIZE_WIDTH, 10, size)) {
            report.Problem("ar member size unreadable at offset " + std::to_string(at));
            return;
        }
        // NameMember may move data and shrink memberSize past an inline name, while size stays as
        // the header gave it for the step to the next member.
        uint64_t data = at + AR_HEADER_SIZE, memberSize = size;
        // Only noted here, so that a cut-off member is still named, counted and looked into before
        // the walk stops.
        bool past = !file.Has(data, size);
        std::string name;
        if (NameMember(file, at, data, memberSize, contents, name)) {
            ++contents.members;
            if (name.empty()) name = "(unnamed)";
            // An import library names every member after its DLL: list each name once.
            if (std::find(contents.names.begin(), contents.names.end(), name) == contents.names.end() &&
                contents.names.size() < NAMES_LIMIT)
                contents.names.push_back(name);
            SeeMember(file, data, memberSize, contents);
        }
        if (past) {
            report.Problem("ar member " + Printable(name, 40) + " extends past the end of the file");
            return;
        }
        // A size of 5 moves on by 60 + 5 + 1 = 66. Ten decimal digits cannot overflow the 64-bit
        // offset.
        at += AR_HEADER_SIZE + size + (size & 1);  // members start on even offsets
    }
}

// The order of the tests matters: import libraries usually hold ordinary COFF objects too, so they
// must be recognized before the static library case. A mix of ELF and COFF falls through to the
// plain wording.
std::string ArchiveKind(const ArchiveContents& contents) {
    if (!contents.names.empty() && contents.names[0] == "debian-binary")
        return "Debian binary package (ar archive)";
    std::string machine = contents.machine && !contents.mixed ? std::string(" for ") + CoffMachineName(contents.machine) : "";
    if (contents.importSymbols || contents.shortImports)
        return "Windows import library" + machine + " (ar archive)";
    if (contents.coff && !contents.elf) return "static library of COFF objects" + machine + " (ar archive)";
    if (contents.elf && !contents.coff) return "static library of ELF objects (ar archive)";
    return "ar archive";
}

bool IdentifyAr(Reader& file, Report& report) {
    // Nothing is walked here, because the member data that the sizes describe is not in this file.
    if (file.Matches(0, AR_THIN_MAGIC, AR_MAGIC_SIZE)) {
        report.Add(LineKind::Format, "thin ar archive (members stored elsewhere)");
        return true;
    }
    if (!file.Matches(0, AR_MAGIC, AR_MAGIC_SIZE)) return false;
    ArchiveContents contents;
    // The walk comes first because the format line depends on what it finds; problems are
    // therefore recorded ahead of that line.
    WalkArchive(file, contents, report);
    std::string line = ArchiveKind(contents) + ", " + Plural(contents.members, "member");
    if (contents.symbols) line += ", " + Plural(contents.symbols, "symbol");
    report.Add(LineKind::Format, line);
    if (!contents.dll.empty()) report.Add(LineKind::Detail, "imports from " + Printable(contents.dll, 60));
    if (!contents.names.empty())
        report.Add(LineKind::Detail, "members: " + JoinLimited(contents.names, 100));
    return true;
}

}  // namespace

// The second test runs only if the first fails, and IdentifyAr fails before it has added anything
// to the report.
bool IdentifyLibrary(Reader& file, Report& report) {
    return IdentifyAr(file, report) || IdentifyAnonymousObject(file, report);
}

// Plain objects have no magic bytes, so a match here rests on plausible header values alone.
bool IdentifyCoffObject(Reader& file, Report& report) {
    CoffShape shape;
    if (!IsPlainCoff(file, shape)) return false;
    ReportCoff(file, shape, report);
    return true;
}

}  // namespace qvrc
