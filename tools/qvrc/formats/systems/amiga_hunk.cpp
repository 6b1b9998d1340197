// Amiga hunk files: executables (a header hunk with the table of hunk
// sizes) and objects (a unit hunk with its name), both a chain of
// big-endian longword blocks. The header must agree with the first hunk.
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct HunkTable {
    Be32 tableSize, firstHunk, lastHunk;
};
static_assert(sizeof(HunkTable) == 12);

constexpr uint32_t HUNK_UNIT = 0x3E7, HUNK_NAME = 0x3E8, HUNK_CODE = 0x3E9, HUNK_DATA = 0x3EA,
                   HUNK_BSS = 0x3EB, HUNK_RELOC32 = 0x3EC, HUNK_SYMBOL = 0x3F0, HUNK_DEBUG = 0x3F1,
                   HUNK_END = 0x3F2, HUNK_HEADER = 0x3F3, HUNK_PPC_CODE = 0x4E9;
constexpr uint32_t HUNK_TYPE_MASK = 0x3FFFFFFF;  // the top bits ask for chip or fast memory
constexpr uint32_t MEMORY_FLAGS = 0xC0000000, SIZE_MASK = 0x3FFFFFFF;
constexpr uint32_t HUNK_LIMIT = 1024, NAME_LONGS_LIMIT = 64, LISTED_HUNKS = 12;
constexpr uint32_t WALK_STEP_LIMIT = 100000;  // blocks and list entries walked, all told
constexpr uint64_t LONG = 4;

bool StartsHunk(uint32_t type) {
    type &= HUNK_TYPE_MASK;
    return type == HUNK_CODE || type == HUNK_DATA || type == HUNK_BSS || type == HUNK_NAME ||
           type == HUNK_PPC_CODE;
}

// A walk of the blocks with one budget of steps for all its loops, so that
// no file, however long its lists, holds the scan; a walk whose budget runs
// out ends quietly, as one that met a block it does not follow.
struct HunkWalk {
    Reader& file;
    uint64_t at;
    uint32_t steps = WALK_STEP_LIMIT;
    bool pastEnd = false;

    uint32_t Long() {
        uint32_t value = file.U32(at, true);
        at += LONG;
        return value;
    }
    // Moves on by `longs`; false (and noted) past the file's end.
    bool Skip(uint64_t longs) {
        at += longs * LONG;
        pastEnd = !file.Has(0, at);
        return !pastEnd;
    }
    bool Going() { return steps != 0 && --steps != 0 && !pastEnd; }
};

// Past a list of (count, hunk, count offsets) groups ending in a zero count.
void SkipRelocations(HunkWalk& walk) {
    while (walk.Going()) {
        uint32_t count = walk.Long();
        if (count == 0 || !walk.Skip(1 + uint64_t(count))) return;
    }
}

// Past a symbol list: (name longs, name, value) until a zero.
void SkipSymbols(HunkWalk& walk) {
    constexpr uint32_t NAME_LONGS = 0xFFFFFF;  // the top byte is the symbol's type
    while (walk.Going()) {
        uint32_t longs = walk.Long() & NAME_LONGS;
        if (longs == 0 || !walk.Skip(uint64_t(longs) + 1)) return;
    }
}

// The kinds of the hunks from `at` on, up to the file's end; false when a
// block runs past it.
bool WalkHunks(Reader& file, uint64_t at, std::vector<std::string>& kinds) {
    HunkWalk walk{file, at};
    while (file.Has(walk.at, LONG) && walk.Going()) {
        uint32_t type = walk.Long() & HUNK_TYPE_MASK;
        if (type == HUNK_CODE || type == HUNK_DATA || type == HUNK_PPC_CODE || type == HUNK_NAME ||
            type == HUNK_DEBUG) {
            walk.Skip(walk.Long() & SIZE_MASK);
            if (type == HUNK_CODE || type == HUNK_PPC_CODE) kinds.push_back("code");
            if (type == HUNK_DATA) kinds.push_back("data");
        } else if (type == HUNK_BSS) {
            walk.Skip(1);
            kinds.push_back("bss");
        } else if (type == HUNK_RELOC32) {
            SkipRelocations(walk);
        } else if (type == HUNK_SYMBOL) {
            SkipSymbols(walk);
        } else if (type != HUNK_END) {
            break;  // a block this walk does not follow: the list ends here
        }
    }
    return !walk.pastEnd;
}

void ReportHunks(Reader& file, uint64_t at, Report& report) {
    std::vector<std::string> kinds;
    if (!WalkHunks(file, at, kinds)) report.Problem("a hunk extends past the end of the file");
    if (kinds.size() > LISTED_HUNKS) kinds.resize(LISTED_HUNKS), kinds.push_back("...");
    if (!kinds.empty()) report.Add(LineKind::Sections, JoinLimited(report.texts, kinds, 100));
}

bool IdentifyExecutable(Reader& file, Report& report) {
    uint64_t at = LONG;
    for (uint32_t n = 0; n < HUNK_LIMIT; ++n) {  // resident library names, a zero ends them
        uint32_t longs = file.U32(at, true);
        at += LONG;
        if (longs == 0) break;
        if (longs > NAME_LONGS_LIMIT) return false;
        at += uint64_t(longs) * LONG;
    }
    HunkTable table;
    if (!file.Read(at, table)) return false;
    uint32_t size = table.tableSize.Value(), first = table.firstHunk.Value(),
             last = table.lastHunk.Value();
    if (size == 0 || size > HUNK_LIMIT || first > last || last >= size) return false;
    at += sizeof table;
    for (uint32_t i = first; i <= last; ++i) {
        uint32_t hunkSize = file.U32(at, true);
        at += LONG + ((hunkSize & MEMORY_FLAGS) == MEMORY_FLAGS ? LONG : 0);  // flags of their own
    }
    if (!StartsHunk(file.U32(at, true))) return false;
    report.Add(LineKind::Format, "Amiga hunk executable, " + Plural(last - first + 1, "hunk"));
    ReportHunks(file, at, report);
    return true;
}

bool IdentifyObject(Reader& file, Report& report) {
    uint32_t longs = file.U32(LONG, true);
    uint64_t after = 2 * LONG + uint64_t(longs) * LONG;
    if (longs > NAME_LONGS_LIMIT || !StartsHunk(file.U32(after, true))) return false;
    std::string name = FieldText(report.texts, file, 2 * LONG, longs * LONG, 60);
    report.Add(LineKind::Format, "Amiga hunk object, unit " + Quoted(name));
    ReportHunks(file, after, report);
    return true;
}

}  // namespace

bool IdentifyAmigaHunk(Reader& file, Report& report) {
    uint32_t magic = file.U32(0, true);
    if (magic == HUNK_HEADER) return IdentifyExecutable(file, report);
    if (magic == HUNK_UNIT) return IdentifyObject(file, report);
    return false;
}

}  // namespace qvrc
