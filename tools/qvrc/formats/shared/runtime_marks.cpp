#include "formats/shared/runtime_marks.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "fields/text.h"
#include "read/byte_search.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr size_t VERSION_LIMIT = 32;  // characters of a version read beside a mark

bool IsVersionChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' ||
           c == '~' || c == '_';
}

// The version text that starts at `at`: a digit, then what versions are
// made of, up to `end` (a NUL, a blank, or the end); empty for none.
std::string VersionText(std::string_view data, size_t at) {
    size_t end = at;
    while (end < data.size() && end - at < VERSION_LIMIT && IsVersionChar(data[end])) ++end;
    if (end == at || !std::isdigit(static_cast<unsigned char>(data[at]))) return "";
    return std::string(data.substr(at, end - at));
}

// How a mark's version is read; false when the mark does not count there.
using VersionOf = bool (*)(std::string_view data, size_t at, size_t markSize, std::string& version);

bool NoVersion(std::string_view, size_t, size_t, std::string&) { return true; }

// "GNAT Version: 12.2.0": the version right after the mark.
bool After(std::string_view data, size_t at, size_t markSize, std::string& version) {
    version = VersionText(data, at + markSize);
    return true;
}

// "NASM 2.16.01": a version, ended there, or the mark does not count.
bool AfterAlone(std::string_view data, size_t at, size_t markSize, std::string& version) {
    version = VersionText(data, at + markSize);
    size_t end = at + markSize + version.size();
    return !version.empty() && end < data.size() && data[end] == '\0';
}

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// Free Pascal's "FPC 3.2.2+dfsg-20 [2023/03/30] for x86_64 - Linux": the
// whole shape, or it is some other text that starts "FPC ".
bool FpcShape(std::string_view data, size_t at, size_t markSize, std::string& version) {
    version = VersionText(data, at + markSize);
    size_t date = at + markSize + version.size();
    std::string_view rest = data.substr(date, 17);  // " [YYYY/MM/DD] for"
    return !version.empty() && rest.size() == 17 && rest.substr(0, 2) == " [" &&
           IsDigits(rest.substr(2, 4)) && rest[6] == '/' && IsDigits(rest.substr(7, 2)) &&
           rest[9] == '/' && IsDigits(rest.substr(10, 2)) && rest.substr(12) == "] for";
}

// GHC's runtime says its version beside the format that prints it:
// "9.0.2\0    (GHC version %s for %s)\n" (the RTS's literals in the order
// its compiler wrote them); the runtime's own mark alone gives no version.
bool GhcVersion(std::string_view data, size_t, size_t, std::string& version) {
    constexpr std::string_view format = "    (GHC version %s for %s)";
    constexpr size_t BEFORE = 64;
    size_t at = FindText(data, format);
    if (at == std::string_view::npos) return true;
    size_t start = at > BEFORE ? at - BEFORE : 0;
    std::string_view window = data.substr(start, at - start);
    // The NUL-ended text just before it, if that is a version.
    if (window.empty() || window.back() != '\0') return true;
    window.remove_suffix(1);
    size_t begin = window.rfind('\0');
    std::string_view text = window.substr(begin == std::string_view::npos ? 0 : begin + 1);
    if (!text.empty() && VersionText(text, 0) == text &&
        std::count(text.begin(), text.end(), '.') >= 1)
        version = std::string(text);
    return true;
}

// A mark among the program's data: a text that goes on past itself, or
// where `whole` several texts (joined by '|' here, so that this table
// holds none of them whole) each a NUL-ended string of its own.
struct TextMark {
    std::string_view text;
    const char *name, *after;  // "Ada (GNAT" ")": the version, if any, between
    VersionOf version;
    bool whole = false;
};

const TextMark TEXT_MARKS[] = {
    // The runtime's description of itself, a string of its own.
    {" [(\"GHC RTS\", \"YES\")", "Haskell (GHC", ")", GhcVersion, true},
    {"FPC ", "Free Pascal", "", FpcShape},
    {"GNAT Version: ", "Ada (GNAT", ")", After},
    // Nim's signal handler, in every program of its runtime.
    {"SIGSEGV: Illegal storage access. (Attempt to read from nil?)", "Nim", "", NoVersion},
    {"The OCaml runtime, version ", "OCaml", "", After},
    {"[ocaml] channel opened on file '", "OCaml", "", NoVersion},
    // The start-up banners of Watcom's and Open Watcom's C runtimes.
    {"WATCOM C/C++32 Run-Time system", "Watcom C/C++", "", NoVersion},
    {"Open Watcom C/C++32 Run-Time system", "Open Watcom C/C++", "", NoVersion},
    // Electron's fuse sentinel, followed by its fuses.
    {"dL7pKGdnNz796PbbjQWNKmHXBZaB9tsX", "Electron", "", NoVersion},
    // Zig's safety checks' panic texts: one alone is in other programs too.
    {"reached unreachable code|attempt to use null value|integer overflow", "Zig", "", NoVersion,
     true},
    // The onefile bootstrap's variable that tells the unpacked program its parent.
    {"NUITKA_ONEFILE_PARENT", "Nuitka", "", NoVersion, true},
};

// A section, note or resource that only this toolchain or bundler adds.
struct NameMark {
    const char* name;
    const char* toolchain;
};
const NameMark NAME_MARKS[] = {
    {"minfo", "D"},  // D's module information (GDC; DMD): a section name, not bytes
    {"__minfo", "D"},
    {".debug-ghc-link-info", "Haskell (GHC)"},
    {"NODE_SEA_BLOB", "Node.js single executable"},  // ELF note, PE resource
    {"__NODE_SEA_BLOB", "Node.js single executable"},
    {"swift5_typeref", "Swift"},
    {"__swift5_typeref", "Swift"},
    {".bun", "Bun single executable"},  // bun build --compile, PE
    {"__bun", "Bun single executable"},
    {"pydata", "PyInstaller bundle"},  // its archive, in an ELF section of its own
};

// A library whose name starts so (in lower case) is the language's runtime.
struct LibraryMark {
    const char* prefix;
    const char* toolchain;
};
const LibraryMark LIBRARY_MARKS[] = {
    {"libgfortran", "Fortran (gfortran)"},
    {"libgnat-", "Ada (GNAT)"},
    {"libgphobos", "D (GDC)"},
    {"libphobos2-ldc", "D (LDC)"},
    {"libdruntime-ldc", "D (LDC)"},
    {"libswiftcore", "Swift"},
    {"swiftcore.dll", "Swift"},
    {"libifcoremd", "Fortran (Intel)"},
    {"libmmd.dll", "Intel C/C++ runtime"},
    {"svml_dispmd.dll", "Intel C/C++ runtime"},
};

// Trailers that bundlers append: `text` at `fromEnd` bytes before the end.
struct TailMark {
    std::string_view text;
    size_t fromEnd;
    const char* toolchain;
};
const TailMark TAIL_MARKS[] = {
    {"\n---- Bun! ----\n", 16, "Bun single executable"},
    {"<nexe~~sentinel>", 32, "nexe (Node.js)"},  // then the two sizes, as doubles
    {"d3n0l4nd", 24, "Deno (deno compile)"},     // then two offsets
};

std::string Named(TextPolicy texts, const TextMark& mark, const std::string& version) {
    std::string shown = Printable(texts, version, VERSION_LIMIT);
    return std::string(mark.name) + (shown.empty() ? "" : " " + shown) + mark.after;
}

// Each text a whole NUL-ended string somewhere in the data.
bool WholeTexts(std::string_view data, std::string_view texts) {
    for (size_t start = 0; start <= texts.size();) {
        size_t bar = std::min(texts.find('|', start), texts.size());
        std::string whole = '\0' + std::string(texts.substr(start, bar - start)) + '\0';
        if (Find(data, whole) == std::string_view::npos) return false;
        start = bar + 1;
    }
    return true;
}

void AddTextMarks(TextPolicy texts, std::string_view data, std::vector<std::string>& found) {
    for (const TextMark& mark : TEXT_MARKS) {
        std::string version;
        if (mark.whole) {
            if (WholeTexts(data, mark.text) && mark.version(data, 0, 0, version))
                MergeToolchain(found, Named(texts, mark, version));
            continue;
        }
        for (size_t at = FindText(data, mark.text); at != std::string_view::npos;
             at = FindText(data, mark.text, at + 1)) {
            if (!mark.version(data, at, mark.text.size(), version)) continue;
            MergeToolchain(found, Named(texts, mark, version));
            break;
        }
    }
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file name of a library named by its path ("/usr/lib/swift/libswiftCore.dylib").
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return Lower(slash == std::string::npos ? path : path.substr(slash + 1));
}

// OCaml's bytecode trailer: "Caml1999X" and the format's three digits end
// the file (a program with its runtime, -custom, carries it too).
bool OcamlBytecode(std::string_view tail) {
    constexpr std::string_view magic = "Caml1999X";
    constexpr size_t TRAILER = 12;
    return tail.size() >= TRAILER && tail.substr(tail.size() - TRAILER, magic.size()) == magic &&
           IsDigits(tail.substr(tail.size() - 3));
}

// Node's official builds name their release in their headers' address.
std::string NodeVersion(std::string_view data) {
    constexpr std::string_view mark = "/download/release/v";
    size_t at = FindText(data, mark);
    if (at == std::string_view::npos) return "";
    std::string version = VersionText(data, at + mark.size());
    return data.substr(at + mark.size() + version.size(), 1) == "/" ? version : "";
}

void AddTailMarks(std::string_view tail, std::vector<std::string>& found) {
    for (const TailMark& mark : TAIL_MARKS)
        if (tail.size() >= mark.fromEnd &&
            tail.substr(tail.size() - mark.fromEnd, mark.text.size()) == mark.text)
            MergeToolchain(found, mark.toolchain);
    if (!OcamlBytecode(tail)) return;
    // With its runtime (-custom), the runtime's text may give the version.
    for (std::string& name : found)
        if (name.rfind("OCaml", 0) == 0) {
            name += " bytecode";
            return;
        }
    found.push_back("OCaml bytecode");
}

}  // namespace

size_t FindText(std::string_view data, std::string_view mark, size_t from) {
    for (size_t at = Find(data, mark, from); at != std::string_view::npos;
         at = Find(data, mark, at + 1))
        if (at + mark.size() < data.size() && data[at + mark.size()] != '\0') return at;
    return std::string_view::npos;
}

namespace {

// Up to `limit` bytes at `offset`, as the file holds them, appended to
// `data` without a copy in between; nothing when they cannot be read.
void AppendBytes(std::string& data, Reader& file, uint64_t offset, uint64_t limit) {
    if (offset >= file.Size()) return;
    uint64_t count = std::min(limit, file.Size() - offset);
    size_t before = data.size();
    auto append = [&data](const uint8_t* bytes, size_t size, uint64_t) {
        data.append(reinterpret_cast<const char*>(bytes), size);
        return true;
    };
    if (!file.Parts(offset, count, append)) data.resize(before);
}

}  // namespace

void AddSectionData(std::string& data, Reader& file, uint64_t offset, uint64_t size) {
    data.push_back('\0');  // no mark runs from one part into the next
    if (size <= RUNTIME_DATA_HEAD + RUNTIME_DATA_TAIL) {
        AppendBytes(data, file, offset, size);
        return;
    }
    AppendBytes(data, file, offset, RUNTIME_DATA_HEAD);
    data.push_back('\0');
    AppendBytes(data, file, offset + (size - RUNTIME_DATA_TAIL), RUNTIME_DATA_TAIL);
}

void MergeToolchain(std::vector<std::string>& names, const std::string& name) {
    std::string word = name.substr(0, name.find(' '));
    for (std::string& known : names)
        if (known.substr(0, known.find(' ')) == word) {
            if (name.size() > known.size()) known = name;
            return;
        }
    names.push_back(name);
}

std::vector<std::string> RuntimeMarks(TextPolicy texts, const ProgramMarks& marks) {
    std::vector<std::string> found;
    for (const NameMark& mark : NAME_MARKS)
        if (std::find(marks.names.begin(), marks.names.end(), mark.name) != marks.names.end())
            MergeToolchain(found, mark.toolchain);
    for (const std::string& library : marks.libraries)
        for (const LibraryMark& mark : LIBRARY_MARKS)
            if (BaseName(library).rfind(mark.prefix, 0) == 0) MergeToolchain(found, mark.toolchain);
    AddTextMarks(texts, marks.data, found);
    // NASM names itself as its debug information's producer (its own
    // program holds the same text as data: only there it counts).
    std::string version;
    if (size_t at = FindText(marks.debugInfo, "NASM ");
        at != std::string_view::npos && AfterAlone(marks.debugInfo, at, 5, version))
        MergeToolchain(found, "NASM " + Printable(texts, version, VERSION_LIMIT));
    AddTailMarks(marks.tail, found);
    for (std::string& name : found)
        if (name == "Node.js single executable") {
            std::string version = Printable(texts, NodeVersion(marks.data), VERSION_LIMIT);
            name = "Node.js " + (version.empty() ? "" : version + " ") + "single executable";
        }
    return found;
}

}  // namespace qvrc
