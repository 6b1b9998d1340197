// Programs that gzexe compressed: a shell script that cuts its own first
// lines off and runs what gzip unpacks from the rest. Known by the three
// things every version's script has: "#!/bin/sh", then "skip=N" on the
// second line, N being the line where the gzip member starts, and the
// "gzip -cd" that unpacks it; the script's other lines vary by version.
#include <algorithm>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/text_encoding.h"
#include "formats/shared/gzip_member.h"
#include "formats/systems/systems.h"

namespace qvrc {
namespace {

constexpr char SCRIPT_START[] = "#!/bin/sh\nskip=";
constexpr size_t SKIP_DIGITS = 3;        // as gzexe itself checks it: skip=N to skip=NNN
constexpr size_t HEAD_LIMIT = 64 << 10;  // bytes of script searched for line N
constexpr size_t NAME_SHOWN = 60;

// The line number after "skip=", or 0 when there is none.
size_t SkipLine(const std::vector<uint8_t>& head) {
    size_t at = sizeof SCRIPT_START - 1, value = 0, digits = 0;
    for (; at < head.size() && head[at] >= '0' && head[at] <= '9' && digits <= SKIP_DIGITS;
         ++at, ++digits)
        value = value * 10 + (head[at] - '0');
    bool ends = at < head.size() && head[at] == '\n';
    return ends && digits >= 1 && digits <= SKIP_DIGITS ? value : 0;
}

// Where line `line` (from 1) starts, or npos when the head has no such line.
size_t LineStart(const std::vector<uint8_t>& head, size_t line) {
    size_t at = 0;
    for (size_t n = 1; n < line; ++n) {
        auto end = std::find(head.begin() + at, head.end(), '\n');
        if (end == head.end()) return std::string::npos;
        at = static_cast<size_t>(end - head.begin()) + 1;
    }
    return at;
}

// "gzip body at 0x39C, 2141 bytes: "hello", 15960 bytes unpacked"
std::string BodyLine(Reader& file, uint64_t body, const GzipMember& member, Report& report) {
    std::string line = "gzip body at " + Hex(body) + ", " + Plural(file.Size() - body, "byte");
    std::vector<std::string> told;
    if (member.named && member.nameTerminated)  // Latin-1, as gzip's format says
        told.push_back(Quoted(FileText(report.texts, member.name, TextCoding::Latin1, NAME_SHOWN)));
    else if (member.named)
        report.Problem("gzip file name not terminated");
    if (file.Size() - body >= GZIP_TRAILER_SIZE)
        told.push_back(Plural(file.U32(file.Size() - 4), "byte") + " unpacked");
    else
        report.Problem("gzip body truncated");
    return told.empty() ? line : line + ": " + JoinLimited(report.texts, told, 80, ", ");
}

}  // namespace

bool IdentifyGzexe(Reader& file, Report& report) {
    if (!file.Matches(0, SCRIPT_START)) return false;
    std::vector<uint8_t> head = file.Block(0, HEAD_LIMIT);
    size_t line = SkipLine(head);
    size_t body = line ? LineStart(head, line) : std::string::npos;
    if (body == std::string::npos || !file.Matches(body, GZIP_SIGNATURE) ||
        file.U8(body + 2) != GZIP_DEFLATE)
        return false;
    const std::string unpack = "gzip -cd";
    if (std::search(head.begin(), head.begin() + body, unpack.begin(), unpack.end()) ==
        head.begin() + body)
        return false;
    GzipMember member = ReadGzipMember(file, body);
    report.Add(LineKind::Format,
               "gzexe compressed program (a sh script that unpacks its gzip body)");
    report.Add(LineKind::Detail, BodyLine(file, body, member, report));
    report.compressedAs = "gzip data";
    return true;
}

}  // namespace qvrc
