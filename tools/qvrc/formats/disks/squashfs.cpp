// squashfs images (version 4, as mksquashfs writes them): the superblock's
// version, compressor, block size and counts, and where its tables lie.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/disks/disks.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char SQUASHFS_MAGIC[] = "hsqs";  // little-endian; version 4 is only that
struct SquashfsSuperblock {
    char magic[4];
    Le32 inodes, modified, blockSize, fragments;
    Le16 compression, blockLog, flags, ids, major, minor;
    Le64 rootInode, bytesUsed, idTable, xattrTable, inodeTable, directoryTable, fragmentTable,
        exportTable;
};
static_assert(sizeof(SquashfsSuperblock) == 96);
static_assert(offsetof(SquashfsSuperblock, compression) == 20);
static_assert(offsetof(SquashfsSuperblock, major) == 28);
static_assert(offsetof(SquashfsSuperblock, bytesUsed) == 40);
static_assert(offsetof(SquashfsSuperblock, inodeTable) == 64);
static_assert(offsetof(SquashfsSuperblock, exportTable) == 88);
constexpr uint16_t SQUASHFS_MAJOR = 4, SQUASHFS_MINOR = 0;
constexpr uint32_t SQUASHFS_BLOCK_MIN = 4096, SQUASHFS_BLOCK_MAX = 1 << 20;
constexpr uint64_t SQUASHFS_ABSENT = ~0ull;  // a table the image does not have

const char* Compressor(uint16_t id) {
    static const char* const names[] = {"", "gzip", "LZMA", "LZO", "xz", "LZ4", "Zstandard"};
    return id >= 1 && id < sizeof names / sizeof names[0] ? names[id] : nullptr;
}

// What mksquashfs writes and the kernel reads: version 4.0, a block size
// that is a power of two with its logarithm beside it, a known compressor,
// and the tables in their order inside the bytes used.
bool SuperblockHolds(const SquashfsSuperblock& s) {
    uint32_t block = s.blockSize.Value();
    uint64_t used = s.bytesUsed.Value(), inodes = s.inodeTable.Value();
    uint64_t directories = s.directoryTable.Value(), ids = s.idTable.Value();
    return s.major.Value() == SQUASHFS_MAJOR && s.minor.Value() == SQUASHFS_MINOR &&
           block >= SQUASHFS_BLOCK_MIN && block <= SQUASHFS_BLOCK_MAX && s.blockLog.Value() < 32 &&
           block == 1u << s.blockLog.Value() && Compressor(s.compression.Value()) &&
           s.ids.Value() >= 1 && inodes >= sizeof(SquashfsSuperblock) && inodes < directories &&
           directories < used && ids < used &&
           (s.fragmentTable.Value() == SQUASHFS_ABSENT || s.fragmentTable.Value() < used);
}

std::string Description(const SquashfsSuperblock& s) {
    return std::string(Compressor(s.compression.Value())) + ", " + SizeText(s.blockSize.Value()) +
           " blocks, " + Plural(s.inodes.Value(), "inode");
}

}  // namespace

bool IdentifySquashfs(Reader& file, Report& report) {
    SquashfsSuperblock s;
    if (!file.Matches(0, SQUASHFS_MAGIC) || !file.Read(0, s) || !SuperblockHolds(s)) return false;
    report.Add(LineKind::Format, "squashfs file system, version 4.0, " + Description(s));
    report.compressedAs = "squashfs data";
    uint32_t modified = s.modified.Value();
    if (modified) report.Add(LineKind::Detail, "made " + UtcTime(modified));
    if (s.bytesUsed.Value() > file.Size())
        report.Problem("squashfs image is shorter than its " + Plural(s.bytesUsed.Value(), "byte") +
                       " (truncated?)");
    return true;
}

bool ProveSquashfs(Reader& object, const ProofContext&, ObjectProof& proof) {
    SquashfsSuperblock s;
    if (!object.Read(0, s) || !SuperblockHolds(s) || s.bytesUsed.Value() > object.Size())
        return false;
    proof = {"squashfs", Compressor(s.compression.Value()), true, s.bytesUsed.Value(), false};
    return true;
}

}  // namespace qvrc
