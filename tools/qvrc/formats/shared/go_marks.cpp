#include "formats/shared/go_marks.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "read/byte_search.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The table's header: a magic number in the program's byte order, two
// zero bytes, the instruction size quantum (1, 2 or 4) and the pointer
// size (4 or 8). Each generation of the layout has its own magic.
// Before Go 1.13 there is no build information to point at the version,
// and the string constants lie side by side without terminators: the
// version's bytes may run into the next string's.
struct TableGeneration {
    uint32_t magic;
    int firstMinor, lastMinor;  // Go 1.x releases; lastMinor 0: still current
    const char* releases;
    bool versionRunsOn;
};
constexpr TableGeneration GENERATIONS[] = {
    {0xFFFFFFFB, 2, 15, "1.2 to 1.15", true},
    {0xFFFFFFFA, 16, 17, "1.16 or 1.17", false},
    {0xFFFFFFF0, 18, 19, "1.18 or 1.19", false},
    {0xFFFFFFF1, 20, 0, "1.20 or later", false},
};
struct TableHeader {
    Either32 magic;
    uint8_t pad[2], quantum, pointerSize;
};
static_assert(sizeof(TableHeader) == GO_TABLE_HEADER && offsetof(TableHeader, quantum) == 6);

constexpr std::string_view VERSION_PREFIX = "go1.";
constexpr size_t VERSION_LIMIT = 24;  // "go1.21.13rc1" and the like are shorter

const TableGeneration* Generation(const std::vector<uint8_t>& h) {
    TableHeader header;
    if (h.size() < sizeof header) return nullptr;
    std::memcpy(&header, h.data(), sizeof header);
    if (header.pad[0] != 0 || header.pad[1] != 0) return nullptr;
    uint8_t quantum = header.quantum, pointer = header.pointerSize;
    if ((quantum != 1 && quantum != 2 && quantum != 4) || (pointer != 4 && pointer != 8))
        return nullptr;
    uint32_t little = header.magic.Value(false), big = header.magic.Value(true);
    for (const TableGeneration& g : GENERATIONS)
        if (g.magic == little || g.magic == big) return &g;
    return nullptr;
}

bool IsWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.'; }

// The numbers of "1.19.8", "1.21rc2" (minor 21, then 0 for the patch).
struct GoVersion {
    int minor = -1, patch = -1;
    std::string text;
};

// Up to four digits at `at` of `text`; false when there are none or more.
bool Number(const std::string& text, size_t& at, int& value) {
    size_t start = at;
    value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 5)
        value = value * 10 + (text[at++] - '0');
    return at > start && at - start < 5;
}

// "rc1", "beta2": what may follow a release's numbers.
bool PreRelease(const std::string& tail) {
    for (const char* kind : {"rc", "beta"}) {
        std::string prefix(kind);
        size_t at = prefix.size();
        int number = 0;
        if (tail.compare(0, at, prefix) == 0 && Number(tail, at, number) && at == tail.size())
            return true;
    }
    return false;
}

// A version string at `at`: "go1." and digits, standing alone in the data;
// or, where `runsOn`, followed by the letters of the next string.
bool VersionAt(std::string_view data, size_t at, bool runsOn, GoVersion& version) {
    if (at > 0 && IsWordByte(data[at - 1])) return false;
    size_t end = at + VERSION_PREFIX.size();
    while (end < data.size() && end - at < VERSION_LIMIT && IsWordByte(data[end])) ++end;
    if (!runsOn && end < data.size() && IsWordByte(data[end])) return false;
    std::string text(data.substr(at + 2, end - at - 2));  // "1.19.8"
    size_t next = 2;
    if (!Number(text, next, version.minor)) return false;
    version.patch = 0;
    if (next < text.size() && text[next] == '.' && !Number(text, ++next, version.patch))
        return false;
    if (next == text.size() || PreRelease(text.substr(next))) {
        version.text = text;
        return true;
    }
    version.text = text.substr(0, next);
    return runsOn && std::isalpha(static_cast<unsigned char>(text[next]));
}

}  // namespace

// A program holds other "go1.N" strings too (the release tags its build
// package knows); the runtime's own version is the newest of those its
// function table's layout allows.
std::string GoFromTable(const std::vector<uint8_t>& header, const std::vector<uint8_t>& strings) {
    const TableGeneration* generation = Generation(header);
    if (!generation) return "";
    std::string_view data(reinterpret_cast<const char*>(strings.data()), strings.size());
    GoVersion best;
    for (size_t at = Find(data, VERSION_PREFIX); at != std::string_view::npos;
         at = Find(data, VERSION_PREFIX, at + 1)) {
        GoVersion found;
        if (!VersionAt(data, at, generation->versionRunsOn, found) ||
            found.minor < generation->firstMinor)
            continue;
        if (generation->lastMinor && found.minor > generation->lastMinor) continue;
        if (found.minor > best.minor || (found.minor == best.minor && found.patch > best.patch))
            best = found;
    }
    if (best.minor < 0) return std::string("Go (") + generation->releases + ")";
    return "Go " + best.text;
}

}  // namespace qvrc
