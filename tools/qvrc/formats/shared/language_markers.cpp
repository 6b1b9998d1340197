#include "formats/shared/language_markers.h"

#include "read/varint.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "fields/text.h"
#include "read/byte_search.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr size_t SHOWN_LIMIT = 60;  // characters of one name or version shown

// Go's build information: a 32-byte header, then (with the inline flag,
// Go 1.18 and later) the version and the module information as
// length-prefixed texts.
constexpr std::string_view GO_MAGIC("\xFF Go buildinf:", 14);
constexpr size_t GO_ALIGN = 16;
struct GoInfoHeader {
    char magic[GO_MAGIC.size()];
    uint8_t pointerSize, flags;
    uint8_t pointers[16];  // to the version and module texts, before 1.18
};
static_assert(sizeof(GoInfoHeader) == 32 && offsetof(GoInfoHeader, flags) == 15);
constexpr uint8_t GO_FLAG_BIG_ENDIAN = 0x1, GO_FLAG_INLINE = 0x2;
constexpr size_t GO_SENTINEL_SIZE = 16;        // around the module information
constexpr size_t GO_VERSION_LIMIT = 32;        // bytes of a version string read ("go1.16.2")
constexpr size_t GO_MODULE_LIMIT = 64 * 1024;  // bytes of the module information read

// Rust's standard library names its sources by where rustc was built:
// Debian's build under /usr/src/rustc-VERSION/, upstream's under
// /rustc/COMMIT/.
constexpr std::string_view RUST_DEBIAN_PATH = "/usr/src/rustc-";
constexpr std::string_view RUST_COMMIT_PATH = "/rustc/";
constexpr size_t RUST_COMMIT_SIZE = 40;
constexpr size_t RUST_MATCH_LIMIT = 64;  // occurrences looked at before giving up

// The releases Debian ships, by upstream commit; for a program built by one
// of them whose paths were not remapped.
struct RustRelease {
    const char* commit;  // its first nine hex digits
    const char* version;
};
constexpr RustRelease RUST_RELEASES[] = {
    {"7eac88abb", "1.48.0"},
    {"4b91a6ea7", "1.63.0"},
    {"4d91de4e4", "1.85.0"},
};

bool LengthPrefixed(std::string_view data, size_t& at, std::string_view& text) {
    uint64_t length;
    if (!DecodeVarint(data, at, length) || length > data.size() - at) return false;
    text = data.substr(at, static_cast<size_t>(length));
    at += static_cast<size_t>(length);
    return true;
}

// The main module's path from the "mod\tPATH\tVERSION" line.
std::string GoModule(TextPolicy texts, std::string_view info) {
    if (info.size() < 2 * GO_SENTINEL_SIZE) return "";
    info = info.substr(GO_SENTINEL_SIZE, info.size() - 2 * GO_SENTINEL_SIZE);
    for (size_t at = 0; at < info.size();) {
        size_t end = std::min(info.find('\n', at), info.size());
        std::string_view line = info.substr(at, end - at);
        if (line.substr(0, 4) == "mod\t")
            return Printable(texts, std::string(line.substr(4, line.find('\t', 4) - 4)),
                             SHOWN_LIMIT);
        at = end + 1;
    }
    return "";
}

// A word of `size` bytes (4 or 8) in the program's byte order.
uint64_t GoWord(const uint8_t* bytes, size_t size, bool big) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint64_t(bytes[big ? size - 1 - i : i]) << (8 * i);
    return value;
}

// The bytes of the Go string whose header {data address, length} lies at
// `address`, at most `limit` of them; false where the header or its bytes
// lie outside the file, or it is longer than that.
bool GoString(const AddressReader& read, uint64_t address, size_t pointer, bool big, size_t limit,
              std::string& text) {
    std::vector<uint8_t> header = read(address, 2 * pointer);
    if (header.size() < 2 * pointer) return false;
    uint64_t data = GoWord(header.data(), pointer, big),
             length = GoWord(&header[pointer], pointer, big);
    if (length > limit) return false;
    std::vector<uint8_t> bytes = length ? read(data, static_cast<size_t>(length)) : header;
    if (bytes.size() < length) return false;
    text.assign(bytes.begin(), bytes.begin() + static_cast<size_t>(length));
    return true;
}

std::string GoLine(TextPolicy texts, std::string_view version, std::string_view info) {
    if (version.substr(0, 2) != "go") return "Go";
    std::string line = "Go " + Printable(texts, std::string(version.substr(2)), SHOWN_LIMIT);
    std::string module = GoModule(texts, info);
    return module.empty() ? line : line + " (module " + module + ")";
}

// Before 1.18: the header's two addresses, of the version's and of the
// module information's string headers, as the program's loader maps them.
std::string GoPointedAt(TextPolicy texts, const GoInfoHeader& head, const AddressReader& read) {
    size_t pointer = head.pointerSize;
    if (!read || (pointer != 4 && pointer != 8)) return "Go";
    bool big = head.flags & GO_FLAG_BIG_ENDIAN;
    std::string version, info;
    if (!GoString(read, GoWord(head.pointers, pointer, big), pointer, big, GO_VERSION_LIMIT,
                  version))
        return "Go";
    if (!GoString(read, GoWord(head.pointers + pointer, pointer, big), pointer, big,
                  GO_MODULE_LIMIT, info))
        info.clear();
    return GoLine(texts, version, info);
}

std::string GoAt(TextPolicy texts, std::string_view data, size_t header,
                 const AddressReader& read) {
    GoInfoHeader head;
    std::memcpy(&head, data.data() + header, sizeof head);  // the caller saw it fit
    if (!(head.flags & GO_FLAG_INLINE)) return GoPointedAt(texts, head, read);
    size_t at = header + sizeof head;
    std::string_view version, info;
    if (!LengthPrefixed(data, at, version)) return "Go";
    if (!LengthPrefixed(data, at, info)) info = {};
    return GoLine(texts, version, info);
}

bool IsHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

bool IsVersion(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c == '.' || std::isdigit(static_cast<unsigned char>(c));
    });
}

// The text between `prefix` and the next path separator at the first occurrence where
// it passes `valid`; empty if none.
template <typename Check>
std::string_view PathPart(std::string_view data, std::string_view prefix, size_t longest,
                          Check valid) {
    size_t at = 0;
    for (size_t seen = 0; seen < RUST_MATCH_LIMIT; ++seen) {
        at = Find(data, prefix, at);
        if (at == std::string_view::npos) return {};
        at += prefix.size();
        size_t slash = data.substr(at, longest + 1).find_first_of("/\\");
        if (slash != std::string_view::npos) {
            std::string_view part = data.substr(at, slash);
            if (valid(part)) return part;
        }
    }
    return {};
}

std::string RustCommit(std::string_view commit) {
    for (const RustRelease& release : RUST_RELEASES)
        if (commit.substr(0, 9) == release.commit)
            return std::string("Rust (rustc ") + release.version + ")";
    return "Rust (rustc commit " + std::string(commit.substr(0, 9)) + ")";
}

std::string Word(std::string_view text) { return std::string(text.substr(0, text.find(' '))); }

// Intel's compilers: "Intel(R) oneAPI DPC++/C++ Compiler 2023.2.0
// (2023.2.0.20230721)", "Intel(R) C Intel(R) 64 Compiler Classic for
// applications running on Intel(R) 64, Version 2021.10.0 Build 20230609".
std::string IntelCompiler(std::string_view text) {
    constexpr std::string_view version = "Version ", compiler = "Compiler ";
    std::string name = text.find("oneAPI") != std::string_view::npos    ? "Intel oneAPI C/C++"
                       : text.find("Fortran") != std::string_view::npos ? "Intel Fortran"
                                                                        : "Intel C/C++";
    size_t at = text.find(version);
    if (at != std::string_view::npos) return name + " " + Word(text.substr(at + version.size()));
    at = text.find(compiler);
    if (at == std::string_view::npos) return name;
    std::string number = Word(text.substr(at + compiler.size()));
    return number.empty() || !std::isdigit(static_cast<unsigned char>(number[0]))
               ? name
               : name + " " + number;
}

// One .comment text as a compiler's name and version, or empty.
std::string CommentCompiler(std::string_view text) {
    constexpr std::string_view gcc = "GCC: (", clang = "clang version ", lld = "Linker: LLD ",
                               rustc = "rustc version ", ghc = "GHC ", ldc = "ldc version ",
                               intel = "Intel(R) ";
    if (text.substr(0, gcc.size()) == gcc) {
        size_t close = text.find(") ");
        if (close == std::string_view::npos) return "";
        std::string_view vendor = text.substr(gcc.size(), close - gcc.size());
        return "GCC " + Word(text.substr(close + 2)) + " (" + std::string(vendor) + ")";
    }
    // Intel's compilers based on Clang name themselves before "clang version".
    if (text.substr(0, intel.size()) == intel && text.find("Compiler") != std::string_view::npos)
        return IntelCompiler(text);
    if (size_t at = text.find(clang); at != std::string_view::npos) {
        std::string vendor(text.substr(0, at));
        while (!vendor.empty() && vendor.back() == ' ') vendor.pop_back();
        std::string line = "Clang " + Word(text.substr(at + clang.size()));
        return vendor.empty() ? line : line + " (" + vendor + ")";
    }
    if (text.substr(0, lld.size()) == lld) return "LLD " + Word(text.substr(lld.size()));
    if (text.substr(0, rustc.size()) == rustc)
        return "Rust (rustc " + Word(text.substr(rustc.size())) + ")";
    if (text.substr(0, ghc.size()) == ghc && IsVersion(Word(text.substr(ghc.size()))))
        return "Haskell (GHC " + Word(text.substr(ghc.size())) + ")";
    if (text.substr(0, ldc.size()) == ldc) return "D (LDC " + Word(text.substr(ldc.size())) + ")";
    return "";
}

}  // namespace

std::string GoBuildInfo(TextPolicy texts, const std::vector<uint8_t>& block,
                        const AddressReader& read) {
    std::string_view data = View(block);
    for (size_t at = 0; at + sizeof(GoInfoHeader) <= data.size(); at += GO_ALIGN)
        if (data.substr(at, GO_MAGIC.size()) == GO_MAGIC) return GoAt(texts, data, at, read);
    return "";
}

std::string RustMarker(const std::vector<uint8_t>& block) {
    std::string_view data = View(block);
    std::string_view version = PathPart(data, RUST_DEBIAN_PATH, 16, IsVersion);
    if (!version.empty()) return "Rust (rustc " + std::string(version) + ")";
    std::string_view commit = PathPart(
        data, RUST_COMMIT_PATH, RUST_COMMIT_SIZE,
        [](std::string_view part) { return part.size() == RUST_COMMIT_SIZE && IsHex(part); });
    return commit.empty() ? "" : RustCommit(commit);
}

std::vector<std::string> CommentCompilers(TextPolicy texts, const std::vector<uint8_t>& comment) {
    std::vector<std::string> compilers;
    std::string_view data = View(comment);
    for (size_t at = 0; at < data.size();) {
        size_t end = std::min(data.find('\0', at), data.size());
        std::string name = CommentCompiler(data.substr(at, std::min<size_t>(end - at, 200)));
        name = Printable(texts, name, SHOWN_LIMIT);
        if (!name.empty() && std::find(compilers.begin(), compilers.end(), name) == compilers.end())
            compilers.push_back(name);
        at = end + 1;
    }
    // GCC's name comes with the C runtime's start files into nearly every
    // program; the compiler of the program's own code goes first.
    std::stable_partition(compilers.begin(), compilers.end(),
                          [](const std::string& c) { return c.rfind("GCC ", 0) != 0; });
    return compilers;
}

}  // namespace qvrc
