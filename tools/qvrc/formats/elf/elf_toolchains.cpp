// What built an ELF program: the compilers its .comment section names, and
// the marks that language runtimes leave in it (Go's build information and
// function table, Rust's source paths).
#include "formats/elf/elf_toolchains.h"

#include <algorithm>
#include <string>

#include "fields/text.h"
#include "formats/shared/go_marks.h"
#include "formats/shared/language_markers.h"

namespace qvrc::elf {
namespace {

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
    names.insert(names.end(), compilers.begin(), compilers.end());
    if (!names.empty())
        report.Add(
            LineKind::BuiltWith,
            JoinLimited(report.texts, names, ListRoom(report.texts, LineKind::BuiltWith), ", "));
}


}  // namespace qvrc::elf
