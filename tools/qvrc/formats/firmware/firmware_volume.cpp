// UEFI firmware volumes, as the published Platform Initialization documents lay
// out their header: its length, its 16-bit checksum, the block map that
// adds up to the volume's length, the file system it holds.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/firmware/firmware.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct VolumeHeader {
    uint8_t zeroVector[16];
    uint8_t fileSystem[16];  // a GUID as stored
    Le64 length;
    char signature[4];  // "_FVH"
    Le32 attributes;
    Le16 headerLength, checksum, extendedHeader;
    uint8_t reserved, revision;
};
static_assert(sizeof(VolumeHeader) == 56);
static_assert(offsetof(VolumeHeader, length) == 32 && offsetof(VolumeHeader, signature) == 40);
static_assert(offsetof(VolumeHeader, headerLength) == 48 && offsetof(VolumeHeader, revision) == 55);
struct BlockMapEntry {
    Le32 blocks, length;
};
static_assert(sizeof(BlockMapEntry) == 8);
constexpr uint8_t VOLUME_REVISION_MIN = 1, VOLUME_REVISION_MAX = 2;
constexpr uint16_t VOLUME_HEADER_MAX = 4096;

struct FileSystemKind {
    const char* guid;  // as GuidText writes it
    const char* name;
};
const FileSystemKind FILE_SYSTEMS[] = {
    {"7A9354D9-0468-444A-81CE-0BF617D890DF", "firmware file system 1"},
    {"8C8CE578-8A3D-4F1C-9935-896185C32DD3", "firmware file system 2"},
    {"5473C07A-3DCB-4DCA-BD6F-1E9689E7349A", "firmware file system 3"},
    {"FFF12B8D-7696-4C8B-A985-2747075B4F50", "variable store"},
};

std::string FileSystemName(const VolumeHeader& h) {
    std::string guid = GuidText(h.fileSystem);
    for (const FileSystemKind& kind : FILE_SYSTEMS)
        if (guid == kind.guid) return kind.name;
    return "file system " + guid;
}

// A header long enough for its block map and no longer than the volume,
// whose 16-bit words add up to zero (a header of length zero would too:
// that is no header), its map of blocks adding up to its length.
bool HeaderHolds(Reader& file, const VolumeHeader& h) {
    uint16_t headerLength = h.headerLength.Value();
    uint64_t length = h.length.Value();
    if (std::memcmp(h.signature, "_FVH", 4) != 0 ||
        headerLength < sizeof h + 2 * sizeof(BlockMapEntry) || headerLength % 2 != 0 ||
        headerLength > VOLUME_HEADER_MAX || headerLength > length ||
        h.revision < VOLUME_REVISION_MIN || h.revision > VOLUME_REVISION_MAX)
        return false;
    std::vector<uint8_t> header = file.Block(0, headerLength);
    if (header.size() != headerLength) return false;
    uint16_t sum = 0;
    for (size_t i = 0; i < header.size(); i += 2) sum += uint16_t(header[i] | header[i + 1] << 8);
    if (sum != 0) return false;
    uint64_t mapped = 0;
    for (uint64_t at = sizeof h; at + sizeof(BlockMapEntry) <= headerLength;
         at += sizeof(BlockMapEntry)) {
        BlockMapEntry entry;
        file.Read(at, entry);
        if (entry.blocks.Value() == 0 && entry.length.Value() == 0) return mapped == length;
        mapped += uint64_t(entry.blocks.Value()) * entry.length.Value();
    }
    return false;
}

}  // namespace

bool IdentifyFirmwareVolume(Reader& file, Report& report) {
    VolumeHeader h;
    if (!file.Read(0, h) || !HeaderHolds(file, h)) return false;
    report.Add(LineKind::Format, "UEFI firmware volume, " + FileSystemName(h) + ", " +
                                     Plural(h.length.Value(), "byte"));
    if (h.length.Value() > file.Size())
        report.Problem("firmware volume is shorter than its " + Plural(h.length.Value(), "byte") +
                       " (truncated?)");
    return true;
}

bool ProveFirmwareVolume(Reader& object, const ProofContext&, ObjectProof& proof) {
    VolumeHeader h;
    if (!object.Read(0, h) || !HeaderHolds(object, h) || h.length.Value() > object.Size())
        return false;
    proof = {"UEFI firmware volume", FileSystemName(h), true, h.length.Value(), false};
    return true;
}

}  // namespace qvrc
