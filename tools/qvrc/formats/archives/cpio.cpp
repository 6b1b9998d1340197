// cpio archives in all four variants: the old binary one (either byte
// order), the portable ASCII one, and the SVR4 "new" ASCII ones with and
// without checksums; members counted up to the trailer.
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/archives/archives.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The old binary header, 26 bytes of 16-bit words in the writer's order.
struct BinaryHeader {
    Either16 magic, device, inode, mode, uid, gid, links, rdev;
    Either16 mtime[2];
    Either16 nameSize;
    Either16 fileSize[2];  // the high word first
};
// The portable ASCII header: octal numbers.
struct OdcHeader {
    char magic[6], device[6], inode[6], mode[6], uid[6], gid[6], links[6], rdev[6];
    char mtime[11], nameSize[6], fileSize[11];
};
// The SVR4 headers: hexadecimal numbers; names and data padded to 4 bytes.
struct NewcHeader {
    char magic[6], inode[8], mode[8], uid[8], gid[8], links[8], mtime[8], fileSize[8];
    char deviceMajor[8], deviceMinor[8], rdevMajor[8], rdevMinor[8], nameSize[8], check[8];
};
static_assert(sizeof(BinaryHeader) == 26 && offsetof(BinaryHeader, nameSize) == 20);
static_assert(sizeof(OdcHeader) == 76 && offsetof(OdcHeader, nameSize) == 59);
static_assert(sizeof(NewcHeader) == 110 && offsetof(NewcHeader, nameSize) == 94);
constexpr uint16_t BINARY_MAGIC = 070707;
constexpr char TRAILER[] = "TRAILER!!!";
constexpr uint32_t MEMBER_LIMIT = 100000;
constexpr uint64_t NAME_LIMIT = 4096;
constexpr size_t LISTED_NAMES = 8;

enum class Variant { Binary, Odc, Newc, Crc };

struct Member {
    uint64_t nameSize = 0, fileSize = 0, header = 0;
};

bool HexField(const char (&field)[8], uint64_t& value) {
    value = 0;
    for (char c : field) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return false;
        value = value << 4 | digit;
    }
    return true;
}

bool ReadMember(Reader& file, uint64_t at, Variant variant, bool big, Member& m) {
    if (variant == Variant::Binary) {
        BinaryHeader h;
        if (!file.Read(at, h) || h.magic.Value(big) != BINARY_MAGIC) return false;
        m = {h.nameSize.Value(big),
             uint64_t(h.fileSize[0].Value(big)) << 16 | h.fileSize[1].Value(big), sizeof h};
        return true;
    }
    if (variant == Variant::Odc) {
        OdcHeader h;
        return file.Read(at, h) && HasSignature(h.magic, "070707") &&
               NumberField(h.nameSize, 8, m.nameSize) && NumberField(h.fileSize, 8, m.fileSize) &&
               (m.header = sizeof h, true);
    }
    NewcHeader h;
    return file.Read(at, h) &&
           HasSignature(h.magic, variant == Variant::Newc ? "070701" : "070702") &&
           HexField(h.nameSize, m.nameSize) && HexField(h.fileSize, m.fileSize) &&
           (m.header = sizeof h, true);
}

// Where the next header starts: names and data are padded to even offsets
// in the binary variant, to four bytes in the SVR4 ones, not at all in odc.
uint64_t Next(uint64_t at, const Member& m, Variant variant) {
    uint64_t align = variant == Variant::Binary ? 2 : variant == Variant::Odc ? 1 : 4;
    auto up = [align](uint64_t v) { return (v + align - 1) / align * align; };
    return up(up(at + m.header + m.nameSize) + m.fileSize);
}

const char* VariantName(Variant variant, bool big) {
    switch (variant) {
        case Variant::Binary:
            return big ? "old binary, big-endian" : "old binary, little-endian";
        case Variant::Odc:
            return "portable ASCII";
        case Variant::Newc:
            return "SVR4 new ASCII";
        case Variant::Crc:
            return "SVR4 new ASCII with checksums";
    }
    return "";
}

bool VariantOf(Reader& file, Variant& variant, bool& big) {
    uint8_t head[6] = {};
    if (!file.Bytes(0, head, sizeof head)) return false;
    std::string magic(head, head + 6);
    big = false;
    if (magic == "070701") return variant = Variant::Newc, true;
    if (magic == "070702") return variant = Variant::Crc, true;
    if (magic == "070707") return variant = Variant::Odc, true;
    variant = Variant::Binary;
    if (head[0] == 0xC7 && head[1] == 0x71) return true;
    return big = head[0] == 0x71 && head[1] == 0xC7;
}

}  // namespace

// The binary variant's two-byte magic is weak: its first member's name must
// be a NUL-ended text where the header says.
bool IdentifyCpio(Reader& file, Report& report) {
    Variant variant;
    bool big;
    Member m;
    if (!VariantOf(file, variant, big) || !ReadMember(file, 0, variant, big, m)) return false;
    if (m.nameSize < 2 || m.nameSize > NAME_LIMIT) return false;
    std::string firstName = TextBeforeNul(file, m.header, static_cast<size_t>(m.nameSize));
    if (firstName.size() != m.nameSize - 1) return false;
    std::vector<std::string> names;
    uint64_t members = 0, at = 0;
    bool ended = false;
    for (; members < MEMBER_LIMIT && ReadMember(file, at, variant, big, m); ++members) {
        std::string name = TextBeforeNul(file, at + m.header,
                                         static_cast<size_t>(std::min(m.nameSize, NAME_LIMIT)));
        if (name == TRAILER) {
            ended = true;
            break;
        }
        if (names.size() < ListLimit(report.texts, LISTED_NAMES))
            names.push_back(Printable(report.texts, name, 40));
        at = Next(at, m, variant);
    }
    report.Add(LineKind::Format, std::string("cpio archive (") + VariantName(variant, big) + "), " +
                                     Plural(members, "member"));
    if (!names.empty()) report.Add(LineKind::Members, JoinLimited(report.texts, names, 100));
    if (!ended)
        report.Problem("cpio member header damaged, or the trailer missing, at offset " +
                       std::to_string(at));
    return true;
}

namespace {

// Every field of an SVR4 header after its magic is eight hex digits.
bool AllHex(Reader& object, uint64_t at) {
    NewcHeader h;
    if (!object.Read(at, h)) return false;
    const char* digits = h.inode;
    for (size_t i = 0; i < sizeof h - sizeof h.magic; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(digits[i]))) return false;
    return true;
}

}  // namespace

// An SVR4 archive inside another file: every member's header of hex
// digits, its name ended where its size says and its data inside, walked
// to the trailer.
bool ProveCpio(Reader& object, const ProofContext& context, ObjectProof& proof) {
    Variant variant;
    bool big;
    if (!VariantOf(object, variant, big) || (variant != Variant::Newc && variant != Variant::Crc))
        return false;
    Member m;
    uint64_t at = 0;
    for (uint32_t members = 0; members < MEMBER_LIMIT && context.TimeLeft(); ++members) {
        if (!ReadMember(object, at, variant, big, m) || !AllHex(object, at) || m.nameSize < 2 ||
            m.nameSize > NAME_LIMIT)
            return false;
        std::string name = TextBeforeNul(object, at + m.header, static_cast<size_t>(m.nameSize));
        uint64_t next = Next(at, m, variant);
        if (name.size() != m.nameSize - 1 || next > object.Size()) return false;
        at = next;
        if (name == TRAILER) {
            proof = {"cpio", Plural(members, "member"), true, at, false};
            return true;
        }
    }
    return false;
}

}  // namespace qvrc
