// Time zone data (TZif): its version, how many transitions and local time
// types it holds, and the rule for times after the last transition.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/data/data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The header, as published; version 2 and later repeat it, with 64-bit
// times, behind the first block of data.
struct TzifHeader {
    char magic[4];  // "TZif"
    char version;   // NUL, '2', '3' or '4'
    uint8_t unused[15];
    Be32 utcIndicators, standardIndicators, leaps, transitions, types, characters;
};
static_assert(offsetof(TzifHeader, utcIndicators) == 20 && sizeof(TzifHeader) == 44);
constexpr uint64_t LOCAL_TIME_TYPE_SIZE = 6;  // offset, DST flag, abbreviation index
constexpr size_t RULE_LIMIT = 60;

struct Counts {
    uint64_t transitions = 0, types = 0, dataSize = 0;
    bool plausible = false;
};

// The counts and the size of the data block behind a header whose times
// are `timeSize` bytes wide; a header whose counts the file cannot hold,
// or that breaks the format's own rules, is not plausible.
Counts ReadCounts(const TzifHeader& header, uint64_t timeSize, uint64_t available) {
    Counts c;
    uint64_t utc = header.utcIndicators.Value(), standard = header.standardIndicators.Value();
    c.transitions = header.transitions.Value(), c.types = header.types.Value();
    uint64_t leaps = header.leaps.Value(), characters = header.characters.Value();
    c.dataSize = c.transitions * (timeSize + 1) + c.types * LOCAL_TIME_TYPE_SIZE + characters +
                 leaps * (timeSize + 4) + standard + utc;
    c.plausible = c.types != 0 && characters != 0 && (utc == 0 || utc == c.types) &&
                  (standard == 0 || standard == c.types) && c.dataSize <= available;
    return c;
}

// The footer: a POSIX TZ rule between two newlines, at the very end.
std::string Rule(TextPolicy texts, Reader& file, uint64_t at) {
    std::vector<uint8_t> bytes = file.Block(at, 256);
    std::string text(bytes.begin(), bytes.end());
    if (text.size() < 2 || text[0] != '\n') return "";
    size_t end = text.find('\n', 1);
    return end == std::string::npos ? "" : Printable(texts, text.substr(1, end - 1), RULE_LIMIT);
}

}  // namespace

bool IdentifyTzif(Reader& file, Report& report) {
    TzifHeader first;
    if (!file.Read(0, first) || !HasSignature(first.magic, "TZif")) return false;
    char version = first.version;
    if (version != 0 && (version < '2' || version > '4')) return false;
    Counts counts = ReadCounts(first, 4, file.Size() - sizeof first);
    if (!counts.plausible) return false;
    std::string rule;
    uint64_t second = sizeof first + counts.dataSize;
    TzifHeader wide;
    if (version != 0) {
        if (!file.Read(second, wide) || !HasSignature(wide.magic, "TZif")) {
            report.Problem("TZif version " + std::string(1, version) +
                           " without its 64-bit block (truncated?)");
        } else {
            Counts wideCounts = ReadCounts(wide, 8, file.Size() - second - sizeof wide);
            if (wideCounts.plausible) {
                counts = wideCounts;
                rule = Rule(report.texts, file, second + sizeof wide + wideCounts.dataSize);
            } else {
                report.Problem("TZif 64-bit block's counts do not fit the file");
            }
        }
    }
    std::string line = "time zone data (TZif version " +
                       std::string(version ? std::string(1, version) : "1") + "), " +
                       Plural(counts.transitions, "transition") + ", " +
                       Plural(counts.types, "local time type");
    report.Add(LineKind::Format, line);
    if (!rule.empty()) report.Add(LineKind::ZoneRule, Quoted(rule));
    return true;
}

}  // namespace qvrc
