// Registry hives (regf): the file name the hive keeps of itself, its
// version, when it was last written and its root key; and Registry.pol
// policy files (PReg): their version and how many settings they hold.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/windows_data/windows_data.h"
#include "formats/windows_data/windows_fields.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The base block, the hive file's first 4 KiB; the hive bins follow it.
struct BaseBlock {
    char signature[4];  // "regf"
    Le32 primarySequence, secondarySequence;
    Le64 lastWritten;
    Le32 major, minor, type, format, rootCell, binsSize, clustering;
    uint8_t fileName[64];  // UTF-16LE, the end of the hive's path
    uint8_t reserved[396];
    Le32 checksum;  // XOR of the 127 words before it
};
static_assert(sizeof(BaseBlock) == 512 && offsetof(BaseBlock, fileName) == 48);
constexpr uint64_t BASE_BLOCK_SIZE = 4096;
constexpr uint32_t REGF_MAJOR = 1, REGF_MINOR_LIMIT = 6;

// A key node cell: its size (negative when in use), then the node.
struct KeyNode {
    Le32 cellSize;
    char signature[2];  // "nk"
    Le16 flags;
    Le64 lastWritten;
    Le32 access, parent, subkeys, volatileSubkeys, subkeyList, volatileList, values, valueList;
    Le32 security, className, maxName, maxClass, maxValueName, maxValueData, workVar;
    Le16 nameLength, classLength;
};
static_assert(sizeof(KeyNode) == 80 && offsetof(KeyNode, subkeys) == 24);
constexpr uint16_t KEY_COMPRESSED_NAME = 0x0020;  // the name is 8-bit, not UTF-16
constexpr size_t KEY_NAME_LIMIT = 32;

uint32_t BaseChecksum(const BaseBlock& b) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&b);
    uint32_t sum = 0;
    for (size_t i = 0; i < offsetof(BaseBlock, checksum); i += 4)
        sum ^= uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
               uint32_t(bytes[i + 3]) << 24;
    return sum;
}

std::string RootKeyLine(TextPolicy texts, Reader& file, uint32_t rootCell) {
    KeyNode k;
    uint64_t at = BASE_BLOCK_SIZE + rootCell;
    if (!file.Read(at, k) || !HasSignature(k.signature, "nk")) return "";
    uint16_t length = k.nameLength.Value();
    std::string name =
        (k.flags.Value() & KEY_COMPRESSED_NAME)
            ? Printable(texts, TextBeforeNul(file, at + sizeof k, length), KEY_NAME_LIMIT)
            : Utf16Text(texts, file, at + sizeof k, length, false, KEY_NAME_LIMIT);
    return "root key " + Quoted(name) + ", " + Plural(k.subkeys.Value(), "subkey") + ", " +
           Plural(k.values.Value(), "value");
}

void CheckHive(Reader& file, const BaseBlock& b, Report& report) {
    if (BaseChecksum(b) != b.checksum.Value())
        report.Problem("registry base block checksum " + Hex(b.checksum.Value()) +
                       " does not match its bytes (" + Hex(BaseChecksum(b)) + ")");
    uint64_t bins = b.binsSize.Value();
    if (BASE_BLOCK_SIZE + bins > file.Size())
        report.Problem("registry hive bins of " + std::to_string(bins) +
                       " bytes run past the file (" + std::to_string(file.Size()) +
                       " bytes; truncated?)");
    else if (bins != 0 && !file.Matches(BASE_BLOCK_SIZE, "hbin"))
        report.Problem("registry hive's first bin lacks its \"hbin\" mark");
}

}  // namespace

bool IdentifyRegistryHive(Reader& file, Report& report) {
    BaseBlock b;
    if (!file.Read(0, b) || !HasSignature(b.signature, "regf") || b.major.Value() != REGF_MAJOR ||
        b.minor.Value() > REGF_MINOR_LIMIT)
        return false;
    std::string line = "Windows registry hive (regf " + std::to_string(b.major.Value()) + "." +
                       std::to_string(b.minor.Value()) + ")";
    std::string name = Utf16Text(report.texts, b.fileName, sizeof b.fileName, false, 32);
    if (!name.empty()) line += ", file name " + Quoted(name);
    std::string written = FileTimeText(b.lastWritten.Value());
    if (!written.empty()) line += ", last written " + written;
    report.Add(LineKind::Format, line);
    std::string root = RootKeyLine(report.texts, file, b.rootCell.Value());
    if (!root.empty()) report.Add(LineKind::Detail, root);
    if (b.primarySequence.Value() != b.secondarySequence.Value())
        report.Add(LineKind::Detail, "not cleanly written: its log files hold later changes");
    CheckHive(file, b, report);
    return true;
}

namespace {

struct PolicyHeader {
    char signature[4];  // "PReg"
    Le32 version;
};
static_assert(sizeof(PolicyHeader) == 8);
constexpr uint32_t POLICY_VERSION = 1;
constexpr uint16_t OPEN = '[', CLOSE = ']', SEPARATOR = ';';
// What follows a setting's key and value names (UTF-16 texts): its type and
// its data's size, each behind a separator; the data follows.
struct PolicyTypeAndSize {
    Le32 type;
    Le16 separator;
    Le32 size;
    Le16 dataSeparator;
};
static_assert(sizeof(PolicyTypeAndSize) == 12 && offsetof(PolicyTypeAndSize, size) == 6);

// Past the UTF-16 text up to and including the next separator.
bool SkipText(Reader& file, uint64_t& at) {
    for (; file.Has(at, 2); at += 2)
        if (file.U16(at) == SEPARATOR) return at += 2, true;
    return false;
}

// One setting: [key;value;type;size;data]; false, `at` left at its start,
// when it is cut or broken.
bool SkipEntry(Reader& file, uint64_t& at) {
    uint64_t p = at + 2;
    PolicyTypeAndSize fields;
    if (file.U16(at) != OPEN || !SkipText(file, p) || !SkipText(file, p) || !file.Read(p, fields) ||
        fields.separator.Value() != SEPARATOR || fields.dataSeparator.Value() != SEPARATOR)
        return false;
    uint64_t size = fields.size.Value();
    p += sizeof fields;
    if (!file.Has(p, size + 2) || file.U16(p + size) != CLOSE) return false;
    at = p + size + 2;
    return true;
}

}  // namespace

bool IdentifyRegistryPolicy(Reader& file, Report& report) {
    PolicyHeader h;
    if (!file.Read(0, h) || !HasSignature(h.signature, "PReg") ||
        h.version.Value() != POLICY_VERSION)
        return false;
    uint64_t at = sizeof h, entries = 0;
    while (at < file.Size() && SkipEntry(file, at)) ++entries;
    report.Add(LineKind::Format, "Windows registry policy file (Registry.pol, version " +
                                     std::to_string(h.version.Value()) + "), " +
                                     Plural(entries, "setting"));
    if (at < file.Size())
        report.Problem("registry policy setting " + std::to_string(entries + 1) + " at " + Hex(at) +
                       " is cut short or broken");
    return true;
}

}  // namespace qvrc
