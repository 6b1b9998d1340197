// tar archives: POSIX ustar and GNU, by the magic in the first header and
// its checksum; the first members' names.
#include <string>
#include <vector>

#include "report/fields.h"
#include "formats/formats.h"

namespace qvrc {
namespace {

constexpr uint64_t TAR_BLOCK = 512;
constexpr uint64_t TAR_NAME = 0, TAR_NAME_WIDTH = 100;
constexpr uint64_t TAR_SIZE = 124, TAR_SIZE_WIDTH = 12;
constexpr uint64_t TAR_CHECKSUM = 148, TAR_CHECKSUM_WIDTH = 8;
constexpr uint64_t TAR_TYPE = 156;
constexpr uint64_t TAR_MAGIC = 257;
constexpr uint64_t TAR_PREFIX = 345, TAR_PREFIX_WIDTH = 155;
constexpr char USTAR_MAGIC[] = "ustar\0" "00";  // POSIX
constexpr char GNU_MAGIC[] = "ustar  \0";       // GNU
constexpr char TYPE_GNU_LONG_NAME = 'L', TYPE_PAX = 'x', TYPE_PAX_GLOBAL = 'g';
constexpr uint32_t TAR_MEMBER_LIMIT = 10000;  // a count past this is shown as "more than"

// The header's checksum: its bytes summed with the checksum field as blanks.
bool ChecksumHolds(Reader& file, uint64_t at) {
    std::vector<uint8_t> header = file.Block(at, TAR_BLOCK);
    if (header.size() < TAR_BLOCK) return false;
    uint64_t stored = 0;
    if (!NumberField(file, at + TAR_CHECKSUM, TAR_CHECKSUM_WIDTH, 8, stored)) return false;
    uint64_t sum = 0;
    for (uint64_t i = 0; i < TAR_BLOCK; ++i)
        sum += (i >= TAR_CHECKSUM && i < TAR_CHECKSUM + TAR_CHECKSUM_WIDTH) ? ' ' : header[i];
    return sum == stored;
}

bool IsZeroBlock(Reader& file, uint64_t at) {
    for (uint8_t c : file.Block(at, TAR_BLOCK))
        if (c) return false;
    return true;
}

// Size of a member: octal digits, or base-256 when the first byte's top bit is set.
bool MemberSize(Reader& file, uint64_t at, uint64_t& size) {
    if (file.U8(at + TAR_SIZE) & 0x80) {
        size = 0;
        for (uint64_t i = 4; i < TAR_SIZE_WIDTH; ++i) size = (size << 8) | file.U8(at + TAR_SIZE + i);
        return true;
    }
    return NumberField(file, at + TAR_SIZE, TAR_SIZE_WIDTH, 8, size);
}

struct Walk {
    uint64_t members = 0;
    std::vector<std::string> names;
};

void WalkMembers(Reader& file, Walk& walk, Report& report) {
    std::string longName;
    for (uint64_t at = 0; walk.members < TAR_MEMBER_LIMIT;) {
        if (!file.Has(at, TAR_BLOCK)) {
            if (at < file.Size()) report.Problem("tar header truncated at offset " + std::to_string(at));
            else report.Problem("tar archive ends without its end-of-archive blocks");
            return;
        }
        if (IsZeroBlock(file, at)) return;
        uint64_t size = 0;
        if (!ChecksumHolds(file, at) || !MemberSize(file, at, size)) {
            report.Problem("tar header damaged at offset " + std::to_string(at));
            return;
        }
        char type = static_cast<char>(file.U8(at + TAR_TYPE));
        uint64_t data = at + TAR_BLOCK;
        if (type == TYPE_GNU_LONG_NAME) {
            longName = FieldText(file, data, static_cast<size_t>(size < 256 ? size : 256), 60);
        } else if (type != TYPE_PAX && type != TYPE_PAX_GLOBAL) {
            std::string name = FieldText(file, at + TAR_NAME, TAR_NAME_WIDTH, 60);
            std::string prefix = FieldText(file, at + TAR_PREFIX, TAR_PREFIX_WIDTH, 60);
            if (file.Matches(at + TAR_MAGIC, USTAR_MAGIC, 8) && !prefix.empty()) name = prefix + "/" + name;
            walk.names.push_back(longName.empty() ? name : longName);
            longName.clear();
            ++walk.members;
        }
        uint64_t blocks = size / TAR_BLOCK + (size % TAR_BLOCK != 0);
        if (!file.Has(data, blocks * TAR_BLOCK)) {
            report.Problem("tar member " + (walk.names.empty() ? std::string("header") : walk.names.back()) +
                           " extends past the end of the file");
            return;
        }
        at = data + blocks * TAR_BLOCK;
    }
}

}  // namespace

bool IdentifyTar(Reader& file, Report& report) {
    bool posix = file.Matches(TAR_MAGIC, USTAR_MAGIC, 8), gnu = file.Matches(TAR_MAGIC, GNU_MAGIC, 8);
    if ((!posix && !gnu) || !ChecksumHolds(file, 0)) return false;
    Walk walk;
    WalkMembers(file, walk, report);
    std::string count = walk.members >= TAR_MEMBER_LIMIT ? "more than " + std::to_string(TAR_MEMBER_LIMIT) + " members"
                                                     : Plural(walk.members, "member");
    report.Add(LineKind::Format, std::string(posix ? "POSIX tar archive (ustar)" : "GNU tar archive") + ", " + count);
    if (!walk.names.empty()) report.Add(LineKind::Detail, "members: " + JoinLimited(walk.names, 100));
    return true;
}

}  // namespace qvrc
