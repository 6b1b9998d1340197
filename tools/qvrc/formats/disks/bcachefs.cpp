// bcachefs: the superblock 4 KiB into the device, with the magic of early
// releases or of current ones; its metadata versions, label and UUID.
#include <cstddef>
#include <cstring>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/disks/disks.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr uint64_t SUPERBLOCK = 4096;
struct BcachefsSuperblock {
    uint8_t checksum[16];
    Le16 version, oldestVersion;
    uint8_t reserved[4];
    uint8_t magic[16];
    uint8_t internalUuid[16], uuid[16];  // the second is the one users see
    char label[32];
};
static_assert(offsetof(BcachefsSuperblock, magic) == 0x18 &&
              offsetof(BcachefsSuperblock, uuid) == 0x38);
static_assert(offsetof(BcachefsSuperblock, label) == 0x48 && sizeof(BcachefsSuperblock) == 0x68);
// The magic as the superblock stores it: that of early releases, then the
// one that replaced it.
constexpr uint8_t MAGIC_EARLY[16] = {0xC6, 0x85, 0x73, 0xF6, 0x4E, 0x1A, 0x45, 0xCA,
                                     0x82, 0x65, 0xF5, 0x7F, 0x48, 0xBA, 0x6D, 0x81};
constexpr uint8_t MAGIC_CURRENT[16] = {0xC6, 0x85, 0x73, 0xF6, 0x66, 0xCE, 0x90, 0xA9,
                                       0xD9, 0x6A, 0x60, 0xCF, 0x80, 0x3D, 0xF7, 0xEF};

// From 1.0 on a version is its major number times 1024 plus its minor;
// before, a plain count.
constexpr uint16_t VERSION_MAJOR_UNIT = 1024;
std::string VersionText(uint16_t version) {
    if (version < VERSION_MAJOR_UNIT) return std::to_string(version);
    return std::to_string(version / VERSION_MAJOR_UNIT) + "." +
           std::to_string(version % VERSION_MAJOR_UNIT);
}

}  // namespace

bool IdentifyBcachefs(Reader& file, Report& report) {
    BcachefsSuperblock block;
    if (!file.Read(SUPERBLOCK, block) ||
        (std::memcmp(block.magic, MAGIC_EARLY, sizeof block.magic) != 0 &&
         std::memcmp(block.magic, MAGIC_CURRENT, sizeof block.magic) != 0))
        return false;
    std::string label = FieldText(report.texts, block.label, 32);
    std::string line =
        "bcachefs file system, " + (label.empty() ? "no label" : "label " + Quoted(label));
    line += ", metadata version " + VersionText(block.version.Value()) + " (oldest " +
            VersionText(block.oldestVersion.Value()) + ")";
    report.Add(LineKind::Format, line);
    report.Add(LineKind::Detail, "UUID " + UuidText(block.uuid, HexCase::Lower));
    return true;
}

}  // namespace qvrc
