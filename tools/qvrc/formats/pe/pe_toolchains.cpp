// Toolchains that leave no Rich header, by what their runtimes and linkers
// leave behind: identification strings in the read-only data, runtime
// imports, section names, linker version fields; and PyInstaller's
// bundles, which carry an archive after the program.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "fields/text.h"
#include "formats/pe/pe_detections.h"
#include "formats/pe/pe_resources.h"
#include "formats/shared/go_marks.h"
#include "formats/shared/language_markers.h"
#include "formats/shared/runtime_marks.h"
#include "read/byte_search.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr size_t VERSION_LIMIT = 24;
constexpr uint8_t LLD_LINKER_MAJOR = 14;

// The data sections where compilers' identification strings lie.
const char* const DATA_SECTIONS[] = {".rdata", ".data", "DATA"};

// Section names that tell the compiler: every name of a row must be there.
struct SectionSignature {
    std::vector<const char*> names;
    const char* toolchain;
};
const SectionSignature SECTION_SIGNATURES[] = {
    {{"CODE", "DATA", "BSS"}, "Delphi (Borland)"},
    // Embarcadero's linker alone makes .itext (Inno Setup's installers,
    // built with Delphi, have no .didata).
    {{".itext"}, "Delphi or C++Builder (Embarcadero)"},
};

struct RuntimeImport {
    const char* library;
    const char* toolchain;
};
const RuntimeImport RUNTIME_IMPORTS[] = {
    {"msvbvm60.dll", "Visual Basic 6.0"},
    {"msvbvm50.dll", "Visual Basic 5.0"},
};

// The data sections' first and last parts: GNU ld sorts GCC's idents to
// the end of .rdata, behind whatever constants the program has.
std::string DataSections(Reader& file, const PeImage& image) {
    std::string data;
    for (const char* name : DATA_SECTIONS)
        for (const PeSection& s : image.sections)
            if (s.name == name) AddSectionData(data, file, s.rawOffset, s.rawSize);
    return data;
}

// The text after `marker` up to a NUL or newline, made printable.
std::string After(TextPolicy texts, const std::string& data, size_t at, size_t markerSize) {
    size_t start = at + markerSize, end = data.find_first_of(std::string("\0\n[", 3), start);
    std::string text = data.substr(start, std::min(end, data.size()) - start);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return Printable(texts, text, VERSION_LIMIT);
}

bool HasSections(const PeImage& image, const std::vector<const char*>& names) {
    for (const char* name : names) {
        bool found = false;
        for (const PeSection& s : image.sections) found |= s.name == name;
        if (!found) return false;
    }
    return true;
}

bool Contains(const std::string& data, const char* mark) {
    return FindText(data, mark) != std::string::npos;
}

// "GCC 12" from the objects' "GCC: (GNU) 12-posix" and the runtime's
// "GCC: (GNU) 12 20220819": their common major version, or the first two.
std::string GccVersion(TextPolicy texts, const std::string& data) {
    std::vector<std::string> versions;
    const std::string marker = "GCC: (";
    for (size_t at = FindText(data, marker); at != std::string::npos;
         at = FindText(data, marker, at + 1)) {
        size_t close = data.find(") ", at);
        if (close == std::string::npos || close - at > 40) continue;
        std::string version = After(texts, data, close, 2);
        if (std::find(versions.begin(), versions.end(), version) == versions.end())
            versions.push_back(version);
    }
    if (versions.empty()) return "";
    std::string major = versions[0].substr(0, versions[0].find_first_of(" -"));
    for (const std::string& v : versions)
        if (v.substr(0, v.find_first_of(" -")) != major)
            return "GCC " + JoinLimited(texts, versions, 40, " and ");
    return "GCC " + major;
}

// GNU ld writes binutils' own version (2.xx) into the header, and so does
// Borland's linker (2.25) in Delphi programs: the number names GNU ld only
// beside a mark of the GNU toolchain, or in the EFI and Windows CE programs
// that only GNU ld among the linkers writing 2.xx makes.
std::string Linker(const PeImage& image, bool gnu, bool borland) {
    uint16_t subsystem = image.subsystem;
    bool gnuOnly = subsystem == pe::IMAGE_SUBSYSTEM_WINDOWS_CE_GUI ||
                   (subsystem >= pe::IMAGE_SUBSYSTEM_EFI_APPLICATION &&
                    subsystem <= pe::IMAGE_SUBSYSTEM_EFI_ROM);
    if (image.linkerMajor == 2 && !borland && (gnu || gnuOnly))
        return "GNU ld " + image.LinkerVersion();
    return "linker " + image.LinkerVersion();
}

// Delphi's runtime keeps these among the program's RCDATA resources.
bool DelphiResources(const PeImage& image) {
    for (const PeResource& r : ResourcesOf(image, pe::RT_RCDATA))
        if (r.name == "DVCLAL" || r.name == "PACKAGEINFO") return true;
    return false;
}

// From XE2 on, Delphi's runtime units have namespaces ("System.SysUtils")
// and the units a program lists in its PACKAGEINFO resource are named so;
// Delphi's 64-bit programs came with XE2 too.
bool DelphiXe2OrLater(Reader& file, const PeImage& image) {
    constexpr size_t PACKAGE_INFO_LIMIT = 64 * 1024;
    if (image.plus) return true;
    for (const PeResource& r : ResourcesOf(image, pe::RT_RCDATA)) {
        if (r.name != "PACKAGEINFO") continue;
        std::vector<uint8_t> bytes =
            file.Block(r.offset, std::min<size_t>(r.size, PACKAGE_INFO_LIMIT));
        std::string_view info = View(bytes);
        for (size_t at = Find(info, "System."); at != std::string_view::npos;
             at = Find(info, "System.", at + 1))
            if (at + 7 < info.size() && std::isupper(static_cast<unsigned char>(info[at + 7])))
                return true;
    }
    return false;
}

// "Delphi XE2 or later", "Delphi or C++Builder XE2 or later (Embarcadero)".
void AddDelphiEra(std::vector<std::string>& parts) {
    for (std::string& part : parts)
        if (part.rfind("Delphi", 0) == 0) {
            part.insert(std::min(part.find(" ("), part.size()), " XE2 or later");
            return;
        }
}

// The old MinGW (mingw.org) runtime's own message, and the shared-memory
// name its GCC's exception support registers: "-LIBGCCW32-EH-3-SJLJ-...".
std::string OldMinGw(const std::string& data, const std::vector<std::string>& libraries) {
    bool runtime = Contains(data, "Mingw runtime failure:");
    size_t atom = FindText(data, "-LIBGCCW32-EH-");
    bool sjlj =
        (atom != std::string::npos && data.compare(atom + 16, 4, "SJLJ") == 0) ||
        std::find(libraries.begin(), libraries.end(), "libgcc_s_sjlj-1.dll") != libraries.end();
    if (!runtime && atom == std::string::npos) return "";
    return sjlj ? "MinGW (mingw.org), SJLJ exceptions" : "MinGW (mingw.org)";
}

std::vector<std::string> NativeParts(TextPolicy texts, Reader& file, const PeImage& image,
                                     const std::string& data) {
    std::vector<std::string> parts;
    for (const std::string& library : image.libraries)
        for (const RuntimeImport& r : RUNTIME_IMPORTS)
            if (library == r.library) parts.push_back(r.toolchain);
    bool borland = false;
    for (const SectionSignature& signature : SECTION_SIGNATURES)
        if (HasSections(image, signature.names))
            parts.push_back(signature.toolchain), borland = true;
    if (!borland && DelphiResources(image)) parts.push_back("Delphi"), borland = true;
    if (borland && DelphiXe2OrLater(file, image)) AddDelphiEra(parts);
    if (Contains(data, "Borland C++ - Copyright")) parts.push_back("Borland C++"), borland = true;
    bool mingw = Contains(data, "Mingw-w64 runtime failure");
    std::string old = OldMinGw(data, image.libraries);
    std::string gcc = GccVersion(texts, data);
    // LLVM's linker writes Microsoft's linker version; with the MinGW-w64
    // runtime and no Rich header it is the Clang toolchain's.
    bool lld = mingw && image.linkerMajor == LLD_LINKER_MAJOR;
    if (lld)
        parts.push_back("Clang (MinGW-w64 runtime" + (gcc.empty() ? "" : " by " + gcc) + ")");
    else if (!old.empty())
        parts.push_back(gcc.empty() ? old : old + ", " + gcc);
    else if (!gcc.empty())
        parts.push_back(mingw ? "MinGW-w64 " + gcc : gcc);
    else if (mingw)
        parts.push_back("MinGW-w64");
    bool gnu = mingw || !old.empty() || !gcc.empty();
    if (!lld && LldLinkMarks(file, image)) {
        // Microsoft-style programs that LLVM's linker made carry no Rich
        // header; the compiler is then most often Clang.
        parts.push_back("LLVM lld-link (likely with Clang), linker " + image.LinkerVersion());
        return parts;
    }
    std::string linker = Linker(image, gnu, borland);
    // FASM writes its own version as the linker's: no other linker here
    // writes 1.x.
    if (parts.empty() && image.linkerMajor == 1)
        return {"FASM " + image.LinkerVersion() + " (by its linker version)"};
    if (parts.empty() && linker.rfind("GNU ld", 0) != 0) return parts;
    parts.push_back(lld ? "LLVM lld" : linker);
    return parts;
}

// What the shared runtime marks look at: section and RCDATA resource
// names, the imports, the data sections, and what follows the sections.
ProgramMarks MarksOf(Reader& file, const PeImage& image) {
    ProgramMarks marks;
    for (const PeSection& s : image.sections) marks.names.push_back(s.name);
    for (const PeResource& r : ResourcesOf(image, pe::RT_RCDATA)) marks.names.push_back(r.name);
    marks.libraries = image.libraries;
    marks.data = DataSections(file, image);
    // Trailers end the appended data, before a signature's certificates.
    uint64_t end = image.AppendedDataEnd(file.Size());
    uint64_t tailAt = std::max<uint64_t>(end > RUNTIME_TAIL ? end - RUNTIME_TAIL : 0, image.rawEnd);
    if (image.rawEnd > 0 && end > image.rawEnd) {
        std::vector<uint8_t> tail = file.Block(tailAt, static_cast<size_t>(end - tailAt));
        marks.tail = View(tail);
    }
    return marks;
}

// PyInstaller's trailer: a magic, three archive fields, the Python
// version as major * 100 + minor (or * 10 in old ones), all big-endian.
constexpr char PYINSTALLER_MAGIC[] = "MEI\014\013\012\013\016";
struct PyInstallerCookie {  // newer ones add the Python library's name
    char magic[8];
    Be32 archiveLength, tableOffset, tableLength;
    Be32 pythonVersion;
};
static_assert(sizeof(PyInstallerCookie) == 24 && offsetof(PyInstallerCookie, pythonVersion) == 20);

std::string PyInstaller(const std::string& tail) {
    size_t at = tail.rfind(std::string(PYINSTALLER_MAGIC, 8));
    if (at == std::string::npos) return "";
    std::string line = "PyInstaller bundle";
    PyInstallerCookie cookie;
    if (at + sizeof cookie <= tail.size()) {
        std::memcpy(&cookie, tail.data() + at, sizeof cookie);
        uint32_t v = cookie.pythonVersion.Value();
        if (v >= 20 && v < 1000)
            line += v >= 100 ? ", Python " + std::to_string(v / 100) + "." + std::to_string(v % 100)
                             : ", Python " + std::to_string(v / 10) + "." + std::to_string(v % 10);
    }
    return line;
}

// Go's function table lies among a PE program's read-only data (.rdata,
// or .text where a release kept it there): its header, at an aligned
// offset, starts with 0xFFFFFFFx (the little-endian word's bits under the
// mask). The table's generation and the runtime's version string name the
// release when the build information is gone.
constexpr uint32_t GO_TABLE_MASK = 0xFFFFFFF0, GO_TABLE_MAGIC = 0xFFFFFFF0;
constexpr size_t GO_TABLE_ALIGN = 4;

// A table's header alone is eight bytes that other data may hold too: the
// runtime's version string must be there beside it. The section's bytes
// are read whole only for a header of a known generation.
struct GoTableSearch {
    Reader& file;
    uint64_t start, size;  // the section's bytes searched
    std::vector<uint8_t> strings{};
    bool read = false;
    std::string name{};

    // False once the table's release is named.
    bool Candidate(uint64_t at) {
        std::vector<uint8_t> header = file.Block(start + at, GO_TABLE_HEADER);
        if (GoFromTable(header, {}).empty()) return true;
        if (!read) strings = file.Block(start, static_cast<size_t>(size)), read = true;
        std::string found = GoFromTable(header, strings);
        if (found.empty() || found.rfind("Go (", 0) == 0) return true;
        name = found;
        return false;
    }
    // The aligned words of one part of the section, the one that runs on
    // into the next part too; false once the release is named.
    bool Words(const uint8_t* bytes, size_t count, uint64_t from, uint64_t words) {
        uint64_t at = (from + GO_TABLE_ALIGN - 1) / GO_TABLE_ALIGN * GO_TABLE_ALIGN;
        const uint8_t* end = bytes + count;
        for (const uint8_t* p = bytes + (at - from);;) {
            p = FindWord(p, end, GO_TABLE_MASK, GO_TABLE_MAGIC);
            at = from + static_cast<uint64_t>(p - bytes);
            if (p + GO_TABLE_ALIGN > end) break;
            if (!Candidate(at)) return false;
            p += GO_TABLE_ALIGN;
        }
        uint8_t word[GO_TABLE_ALIGN];
        if (at >= from + count || at + sizeof word > words) return true;
        if (!file.Bytes(start + at, word, sizeof word)) return true;
        return FindWord(word, word + sizeof word, GO_TABLE_MASK, GO_TABLE_MAGIC) != word ||
               Candidate(at);
    }
};

std::string GoFromSection(Reader& file, const PeSection& s) {
    uint64_t held = s.rawOffset < file.Size() ? file.Size() - s.rawOffset : 0;
    uint64_t size = std::min<uint64_t>({s.rawSize, GO_STRINGS_SEARCH, held});
    if (size < GO_TABLE_HEADER) return "";
    GoTableSearch search{file, s.rawOffset, size};
    uint64_t words = size - GO_TABLE_HEADER + GO_TABLE_ALIGN;  // where each header lies whole
    file.Parts(s.rawOffset, words, [&](const uint8_t* bytes, size_t count, uint64_t from) {
        return search.Words(bytes, count, from, words);
    });
    return search.name;
}

std::string GoWithoutBuildInfo(Reader& file, const PeImage& image) {
    for (const char* name : {".rdata", ".text"})
        for (const PeSection& s : image.sections)
            if (s.name == name) {
                std::string go = GoFromSection(file, s);
                if (!go.empty()) return go;
            }
    return "";
}

// The image's bytes at a virtual address, through the section table.
AddressReader ImageReader(Reader& file, const PeImage& image) {
    return [&file, &image](uint64_t address, size_t size) {
        uint64_t offset;
        if (address < image.imageBase || address - image.imageBase > UINT32_MAX ||
            !image.RvaToOffset(static_cast<uint32_t>(address - image.imageBase),
                               static_cast<uint32_t>(size), offset))
            return std::vector<uint8_t>();
        return file.Block(offset, size);
    };
}

// Go's build information at the start of .data (else its function table),
// Rust's library paths in .rdata: "Go 1.19.8", "Rust (rustc 1.63.0)";
// empty for neither.
std::string LanguageOf(TextPolicy texts, Reader& file, const PeImage& image) {
    std::vector<std::string> found;
    std::string go;
    for (const PeSection& s : image.sections) {
        std::string name;
        if (s.name == ".data")
            go = name =
                GoBuildInfo(texts, file.Block(s.rawOffset, std::min<size_t>(s.rawSize, GO_SEARCH)),
                            ImageReader(file, image));
        else if (s.name == ".rdata")
            name = RustMarker(file.Block(s.rawOffset, std::min<size_t>(s.rawSize, RUST_SEARCH)));
        if (!name.empty() && name != "Go") found.push_back(name);
    }
    if (go.empty() || go == "Go") {
        std::string table = GoWithoutBuildInfo(file, image);
        if (!table.empty() || !go.empty()) found.insert(found.begin(), table.empty() ? go : table);
    }
    return JoinLimited(texts, found, 100, ", ");
}

// The language tells more than the linker that a toolchain's line names:
// it leads that line, where there is one, rather than a second line.
void AddLanguage(const std::string& language, Report& report) {
    for (Line& line : report.lines)
        if (line.kind == LineKind::BuiltWith) {
            line.text = language + ", " + line.text;
            return;
        }
    report.Add(LineKind::BuiltWith, language);
}

}  // namespace

void ReportToolchain(Reader& file, const PeImage& image, Report& report) {
    ProgramMarks marks = MarksOf(file, image);
    if (!image.IsManaged() && !image.rich.found) {
        std::vector<std::string> parts = NativeParts(report.texts, file, image, marks.data);
        if (!parts.empty())
            report.Add(LineKind::BuiltWith, JoinLimited(report.texts, parts, 100, ", "));
    }
    std::string bundle = PyInstaller(marks.tail);
    if (!bundle.empty()) report.Add(LineKind::BuiltWith, bundle);
    std::vector<std::string> found = RuntimeMarks(report.texts, marks);
    std::string language = LanguageOf(report.texts, file, image);
    if (!language.empty()) found.push_back(language);
    if (!found.empty()) AddLanguage(JoinLimited(report.texts, found, 100, ", "), report);
}

}  // namespace qvrc
