// tar archives: POSIX ustar and GNU, by the magic in the first header and
// its checksum; the first members' names.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/archives/archives.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// A member's header block, as POSIX lays it out; GNU shares the fields used.
struct TarHeader {
    char name[100], mode[8], uid[8], gid[8];
    char size[12], mtime[12];
    char checksum[8];
    char type;
    char linkName[100];
    char magic[8];  // with the version
    char user[32], group[32], deviceMajor[8], deviceMinor[8];
    char prefix[155];
    char pad[12];
};
static_assert(offsetof(TarHeader, size) == 124 && offsetof(TarHeader, checksum) == 148);
static_assert(offsetof(TarHeader, type) == 156 && offsetof(TarHeader, magic) == 257);
static_assert(offsetof(TarHeader, prefix) == 345 && sizeof(TarHeader) == 512);
constexpr uint64_t TAR_BLOCK = sizeof(TarHeader);
constexpr char USTAR_MAGIC[] =
    "ustar\0"
    "00";                                  // POSIX
constexpr char GNU_MAGIC[] = "ustar  \0";  // GNU
constexpr char TYPE_GNU_LONG_NAME = 'L', TYPE_PAX = 'x', TYPE_PAX_GLOBAL = 'g';
constexpr uint32_t TAR_MEMBER_LIMIT = 10000;  // a count past this is shown as "more than"

// The header's checksum: its bytes summed with the checksum field as blanks.
bool ChecksumHolds(const TarHeader& header) {
    uint64_t stored = 0;
    if (!NumberField(header.checksum, 8, stored)) return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&header);
    constexpr size_t FIELD = offsetof(TarHeader, checksum), WIDTH = sizeof header.checksum;
    uint64_t sum = 0;
    for (size_t i = 0; i < sizeof header; ++i)
        sum += (i >= FIELD && i < FIELD + WIDTH) ? ' ' : bytes[i];
    return sum == stored;
}

// WalkMembers asks this before the checksum: an all-zero block sums to 256 while its checksum
// field holds no digits, so the normal end of an archive would otherwise be reported as damage.
bool IsZeroBlock(const TarHeader& header) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&header);
    return std::all_of(bytes, bytes + sizeof header, [](uint8_t c) { return c == 0; });
}

// Size of a member: octal digits, or base-256 when the first byte's top bit is set.
bool MemberSize(const TarHeader& header, uint64_t& size) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(header.size);
    if (bytes[0] & 0x80) {
        size = 0;
        // Bytes 4 to 11, the high one first, exactly fill the 64 bits of size.
        for (size_t i = 4; i < sizeof header.size; ++i) size = (size << 8) | bytes[i];
        return true;
    }
    return NumberField(header.size, 8, size);
}

// What the walk found, kept when it stops at a problem so that IdentifyTar can still describe the
// archive. The two grow together.
struct Walk {
    uint64_t members = 0;
    std::vector<std::string> names;
};

void WalkMembers(Reader& file, Walk& walk, Report& report) {
    std::string longName;
    for (uint64_t at = 0; walk.members < TAR_MEMBER_LIMIT;) {
        if (!file.Has(at, TAR_BLOCK)) {
            if (at < file.Size())
                report.Problem("tar header truncated at offset " + std::to_string(at));
            else
                report.Problem("tar archive ends without its end-of-archive blocks");
            return;
        }
        TarHeader header;
        file.Read(at, header);
        if (IsZeroBlock(header)) return;
        uint64_t size = 0;
        if (!ChecksumHolds(header) || !MemberSize(header, size)) {
            report.Problem("tar header damaged at offset " + std::to_string(at));
            return;
        }
        char type = header.type;
        uint64_t data = at + TAR_BLOCK;
        if (type == TYPE_GNU_LONG_NAME) {
            longName = FieldText(report.texts, file, data,
                                 static_cast<size_t>(size < 256 ? size : 256), 60);
        } else if (type != TYPE_PAX && type != TYPE_PAX_GLOBAL) {
            std::string name = FieldText(report.texts, header.name, 60);
            std::string prefix = FieldText(report.texts, header.prefix, 60);
            if (HasSignature(header.magic, USTAR_MAGIC) && !prefix.empty())
                name = prefix + "/" + name;
            walk.names.push_back(longName.empty() ? name : longName);
            longName.clear();
            ++walk.members;
        }
        uint64_t blocks = size / TAR_BLOCK + (size % TAR_BLOCK != 0);
        if (!file.Has(data, blocks * TAR_BLOCK)) {
            report.Problem("tar member " +
                           (walk.names.empty() ? std::string("header") : walk.names.back()) +
                           " extends past the end of the file");
            return;
        }
        at = data + blocks * TAR_BLOCK;
    }
}

}  // namespace

namespace {

std::string MemberCount(const Walk& walk) {
    return walk.members >= TAR_MEMBER_LIMIT
               ? "more than " + std::to_string(TAR_MEMBER_LIMIT) + " members"
               : Plural(walk.members, "member");
}

// Version 7's header ends before the magic, which is left blank: its
// fields must hold what it wrote there, a name, octal numbers and a type
// of its time. (GNU tar fills the device numbers after the magic too.)
bool IsV7Header(const TarHeader& header) {
    const char* magic = header.magic;
    if (std::any_of(magic, magic + sizeof header.magic, [](char c) { return c != 0; }))
        return false;
    size_t length = 0;
    while (length < sizeof header.name && header.name[length] != 0) ++length;
    if (length == 0 || std::any_of(header.name, header.name + length, [](char c) {
            return static_cast<uint8_t>(c) < 0x20 || c == 0x7F;
        }))
        return false;
    uint64_t value = 0;
    for (const char* field : {header.mode, header.uid, header.gid})
        if (!NumberFieldBytes(field, sizeof header.mode, 8, value)) return false;
    char type = header.type;
    return NumberField(header.size, 8, value) && NumberField(header.mtime, 8, value) &&
           (type == 0 || (type >= '0' && type <= '7'));
}

void ReportMembers(const Walk& walk, const std::string& kind, Report& report) {
    report.Add(LineKind::Format, kind + ", " + MemberCount(walk));
    if (!walk.names.empty())
        report.Add(LineKind::Members, JoinLimited(report.texts, walk.names, 100));
}

}  // namespace

bool IdentifyTar(Reader& file, Report& report) {
    TarHeader first;
    if (!file.Read(0, first)) return false;
    std::string magic(first.magic, sizeof first.magic);
    bool posix = magic == std::string(USTAR_MAGIC, 8), gnu = magic == std::string(GNU_MAGIC, 8);
    if ((!posix && !gnu) || !ChecksumHolds(first)) return false;
    Walk walk;
    WalkMembers(file, walk, report);
    std::string kind = posix ? "POSIX tar archive (ustar)" : "GNU tar archive";
    // A Gentoo binary package is a tar archive whose first member is its format's mark.
    const std::string mark = "gpkg-1";
    std::string name = walk.names.empty() ? "" : walk.names.front();
    if (name == mark ||
        (name.size() > mark.size() &&
         name.compare(name.size() - mark.size() - 1, std::string::npos, "/" + mark) == 0))
        kind = "Gentoo binary package (GPKG, " + kind + ")";
    ReportMembers(walk, kind, report);
    return true;
}

bool IdentifyV7Tar(Reader& file, Report& report) {
    TarHeader first;
    if (!file.Read(0, first) || !IsV7Header(first) || !ChecksumHolds(first)) return false;
    Walk walk;
    WalkMembers(file, walk, report);
    ReportMembers(walk, "tar archive (V7 format, no ustar magic)", report);
    return true;
}

// A tar archive inside another file: its first header a ustar one, every
// header's checksum, each member's data inside, walked to the zero block
// that ends the archive.
bool ProveTar(Reader& object, const ProofContext& context, ObjectProof& proof) {
    TarHeader header;
    if (!object.Read(0, header) ||
        (!HasSignature(header.magic, USTAR_MAGIC) && !HasSignature(header.magic, GNU_MAGIC)))
        return false;
    uint64_t at = 0, members = 0;
    for (; members <= TAR_MEMBER_LIMIT && context.TimeLeft(); ++members) {
        if (!object.Read(at, header)) return false;
        if (IsZeroBlock(header)) break;
        uint64_t size = 0;
        if (!ChecksumHolds(header) || !MemberSize(header, size)) return false;
        uint64_t blocks = size / TAR_BLOCK + (size % TAR_BLOCK != 0);
        if (!object.Holds(at + TAR_BLOCK, blocks, TAR_BLOCK)) return false;
        at += TAR_BLOCK + blocks * TAR_BLOCK;
    }
    if (members == 0 || !IsZeroBlock(header)) return false;
    TarHeader second;
    uint64_t end = at + TAR_BLOCK;
    if (object.Read(end, second) && IsZeroBlock(second)) end += TAR_BLOCK;
    proof = {"tar", Plural(members, "member"), true, end, false};
    return true;
}

}  // namespace qvrc
