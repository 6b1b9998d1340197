// Toolchains that leave no Rich header, by what their runtimes and linkers
// leave behind: identification strings in the read-only data, runtime
// imports, section names, linker version fields; and the bundles (AutoIt,
// PyInstaller) that carry a script or an archive after the program.
#include <cstring>
#include <algorithm>

#include "formats/shared/language_markers.h"
#include "formats/pe/pe_detections.h"
#include "formats/pe/pe_resources.h"

namespace qvrc {
namespace {

constexpr size_t SECTION_READ_LIMIT = 1 << 20;  // of each data section searched
constexpr size_t VERSION_LIMIT = 24;
constexpr size_t TAIL_READ = 4096;  // the end of the file, for bundle trailers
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
    {{".itext", ".didata"}, "Delphi or C++Builder (Embarcadero)"},
};

struct RuntimeImport {
    const char* library;
    const char* toolchain;
};
const RuntimeImport RUNTIME_IMPORTS[] = {
    {"msvbvm60.dll", "Visual Basic 6.0"},
    {"msvbvm50.dll", "Visual Basic 5.0"},
};

std::string SectionBytes(Reader& file, const PeImage& image, const char* name) {
    for (const PeSection& s : image.sections) {
        if (s.name != name) continue;
        std::vector<uint8_t> bytes = file.Block(s.rawOffset, std::min<size_t>(s.rawSize, SECTION_READ_LIMIT));
        return std::string(bytes.begin(), bytes.end());
    }
    return "";
}

// The text after `marker` up to a NUL or newline, made printable.
std::string After(const std::string& data, size_t at, size_t markerSize) {
    size_t start = at + markerSize, end = data.find_first_of(std::string("\0\n[", 3), start);
    std::string text = data.substr(start, std::min(end, data.size()) - start);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return Printable(text, VERSION_LIMIT);
}

bool HasSections(const PeImage& image, const std::vector<const char*>& names) {
    for (const char* name : names) {
        bool found = false;
        for (const PeSection& s : image.sections) found |= s.name == name;
        if (!found) return false;
    }
    return true;
}

// "GCC 12" from the objects' "GCC: (GNU) 12-posix" and the runtime's
// "GCC: (GNU) 12 20220819": their common major version, or the first two.
std::string GccVersion(const std::string& data) {
    std::vector<std::string> versions;
    const std::string marker = "GCC: (";
    for (size_t at = data.find(marker); at != std::string::npos; at = data.find(marker, at + 1)) {
        size_t close = data.find(") ", at);
        if (close == std::string::npos || close - at > 40) continue;
        std::string version = After(data, close, 2);
        if (std::find(versions.begin(), versions.end(), version) == versions.end())
            versions.push_back(version);
    }
    if (versions.empty()) return "";
    std::string major = versions[0].substr(0, versions[0].find_first_of(" -"));
    for (const std::string& v : versions)
        if (v.substr(0, v.find_first_of(" -")) != major) return "GCC " + JoinLimited(versions, 40, " and ");
    return "GCC " + major;
}

std::string Linker(const PeImage& image) {
    std::string version = std::to_string(image.linkerMajor) + "." +
                          (image.linkerMinor < 10 ? "0" : "") + std::to_string(image.linkerMinor);
    if (image.linkerMajor == 2) return "GNU ld " + version;  // binutils' own version
    return "linker " + version;
}

std::vector<std::string> NativeParts(Reader& file, const PeImage& image) {
    std::vector<std::string> parts;
    for (const std::string& library : image.libraries)
        for (const RuntimeImport& r : RUNTIME_IMPORTS)
            if (library == r.library) parts.push_back(r.toolchain);
    for (const SectionSignature& signature : SECTION_SIGNATURES)
        if (HasSections(image, signature.names)) parts.push_back(signature.toolchain);
    std::string data;
    for (const char* name : DATA_SECTIONS) data += SectionBytes(file, image, name);
    bool mingw = data.find("Mingw-w64 runtime failure") != std::string::npos;
    std::string gcc = GccVersion(data);
    size_t fpc = data.find("FPC ");
    if (fpc != std::string::npos && data.find(" [", fpc) < fpc + 16)
        parts.push_back("Free Pascal " + After(data, fpc, 4));
    // LLVM's linker writes Microsoft's linker version; with the MinGW-w64
    // runtime and no Rich header it is the Clang toolchain's.
    bool lld = mingw && image.linkerMajor == LLD_LINKER_MAJOR;
    if (lld) parts.push_back("Clang (MinGW-w64 runtime" + (gcc.empty() ? "" : " by " + gcc) + ")");
    else if (!gcc.empty()) parts.push_back(mingw ? "MinGW-w64 " + gcc : gcc);
    else if (mingw) parts.push_back("MinGW-w64");
    if (parts.empty()) return parts;
    parts.push_back(lld ? "LLVM lld" : Linker(image));
    return parts;
}

// PyInstaller's trailer: a magic, three archive fields, the Python
// version as major * 100 + minor (or * 10 in old ones), all big-endian.
constexpr char PYINSTALLER_MAGIC[] = "MEI\014\013\012\013\016";
constexpr size_t PYINSTALLER_VERSION_FIELD = 8 + 3 * 4;

std::string PyInstaller(const std::string& tail) {
    size_t at = tail.rfind(std::string(PYINSTALLER_MAGIC, 8));
    if (at == std::string::npos) return "";
    std::string line = "PyInstaller bundle";
    if (at + PYINSTALLER_VERSION_FIELD + 4 <= tail.size()) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(tail[at + PYINSTALLER_VERSION_FIELD + i]);
        if (v >= 20 && v < 1000)
            line += v >= 100 ? ", Python " + std::to_string(v / 100) + "." + std::to_string(v % 100)
                             : ", Python " + std::to_string(v / 10) + "." + std::to_string(v % 10);
    }
    return line;
}

// AutoIt v3 keeps its compiled script as an RCDATA resource, older
// versions after the program; either way behind this marker.
std::string AutoIt(Reader& file, const PeImage& image, const std::string& overlayStart) {
    const std::string marker = "AU3!EA0";
    bool found = overlayStart.find(marker) != std::string::npos;
    for (const PeResource& r : ResourcesOf(image, pe::RT_RCDATA)) {
        std::vector<uint8_t> bytes = file.Block(r.offset, std::min<size_t>(r.size, 64));
        found |= std::string(bytes.begin(), bytes.end()).find(marker) != std::string::npos;
    }
    return found ? "AutoIt v3 compiled script" : "";
}

// Go's build information at the start of .data, Rust's library paths in
// .rdata: "Go 1.19.8", "Rust (rustc 1.63.0)"; empty for neither.
std::string LanguageOf(Reader& file, const PeImage& image) {
    std::vector<std::string> found;
    for (const PeSection& s : image.sections) {
        std::string name;
        if (s.name == ".data")
            name = GoBuildInfo(file.Block(s.rawOffset, std::min<size_t>(s.rawSize, GO_SEARCH)));
        else if (s.name == ".rdata")
            name = RustMarker(file.Block(s.rawOffset, std::min<size_t>(s.rawSize, RUST_SEARCH)));
        if (!name.empty()) found.push_back(name);
    }
    return JoinLimited(found, 100, ", ");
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
    if (image.Directory(pe::IMAGE_DIRECTORY_ENTRY_COM_DESCRIPTOR).size == 0 &&
        !HasRichHeader(file, image)) {
        std::vector<std::string> parts = NativeParts(file, image);
        if (!parts.empty()) report.Add(LineKind::BuiltWith, JoinLimited(parts, 100, ", "));
    }
    std::vector<uint8_t> overlay = file.Block(image.rawEnd, 64);
    uint64_t tailAt = file.Size() > TAIL_READ ? file.Size() - TAIL_READ : 0;
    std::vector<uint8_t> tail = image.rawEnd > 0 && file.Size() > image.rawEnd
                                    ? file.Block(std::max(tailAt, image.rawEnd), TAIL_READ)
                                    : std::vector<uint8_t>();
    for (const std::string& bundle : {PyInstaller(std::string(tail.begin(), tail.end())),
                                      AutoIt(file, image, std::string(overlay.begin(), overlay.end()))})
        if (!bundle.empty()) report.Add(LineKind::BuiltWith, bundle);
    std::string language = LanguageOf(file, image);
    if (!language.empty()) AddLanguage(language, report);
}

}  // namespace qvrc
