// Flattened device trees (.dtb), as the published Devicetree format lays them
// out: a big-endian header placing the memory reservations, the structure
// block of tokens and the strings; the root node's model named.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/firmware/firmware.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr uint32_t FDT_MAGIC = 0xD00DFEED;
// The fields are big-endian on every host, hence Be32 and no byte-order flag.
struct FdtHeader {
    Be32 magic, totalSize, structOffset, stringsOffset, reservationsOffset, version;
    Be32 lastCompatibleVersion, bootCpu, stringsSize, structSize;
};
static_assert(sizeof(FdtHeader) == 40);
static_assert(offsetof(FdtHeader, version) == 20 && offsetof(FdtHeader, structSize) == 36);
constexpr uint32_t FDT_VERSION_MIN = 16, FDT_VERSION_MAX = 17;  // what the published format defines
constexpr uint32_t FDT_BEGIN_NODE = 1, FDT_PROP = 3, FDT_NOP = 4, FDT_END = 9;
constexpr uint32_t FDT_TOKEN = 4, FDT_RESERVATION = 16;
constexpr int FDT_ROOT_PROPERTIES = 64;

// Rounds up to the next multiple of 4 and keeps a value that is one already: 61 becomes 64, 64
// stays.
uint64_t Align4(uint64_t value) { return (value + 3) / 4 * 4; }

// The header's blocks inside the blob and in their alignment, the
// structure block between its first and last tokens.
bool HeaderHolds(Reader& file, const FdtHeader& h) {
    // Held in 64 bits so that the sums of two 32-bit fields below cannot wrap round and pass as
    // small.
    uint64_t total = h.totalSize.Value(), structAt = h.structOffset.Value();
    uint64_t structSize = h.structSize.Value(), strings = h.stringsOffset.Value();
    uint64_t reservations = h.reservationsOffset.Value(), version = h.version.Value();
    // The order of the tests matters: the tokens are read last, once the structure block is known
    // to lie inside the blob. Its least size of 8 bytes leaves room for the first and last token,
    // and the reservations need room for at least one 16-byte entry.
    return h.magic.Value() == FDT_MAGIC && total >= sizeof h && file.Has(0, total) &&
           version >= FDT_VERSION_MIN && version <= FDT_VERSION_MAX &&
           h.lastCompatibleVersion.Value() <= version && reservations >= sizeof h &&
           reservations % 8 == 0 && reservations + FDT_RESERVATION <= total &&
           structAt % FDT_TOKEN == 0 && structSize >= 2 * FDT_TOKEN &&
           structAt + structSize <= total && strings + h.stringsSize.Value() <= total &&
           file.U32(structAt, true) == FDT_BEGIN_NODE &&
           file.U32(structAt + structSize - FDT_TOKEN, true) == FDT_END;
}

// The root node's "model" property, if it comes before its first child.
std::string Model(TextPolicy texts, Reader& file, const FdtHeader& h) {
    uint64_t at = h.structOffset.Value() + FDT_TOKEN, end = at + h.structSize.Value();
    // The name is followed by a NUL and padded to a token boundary. The root's is normally empty:
    // with the structure block at 56, the name is at 60 and the first property at Align4(61) = 64.
    at = Align4(at + TextBeforeNul(file, at, 256).size() + 1);  // the root's name
    // The limit bounds the work on a damaged blob; skipped NOP tokens count towards it too.
    for (int i = 0; i < FDT_ROOT_PROPERTIES && at + FDT_TOKEN <= end; ++i) {
        uint32_t token = file.U32(at, true);
        if (token == FDT_NOP) {
            at += FDT_TOKEN;
            continue;
        }
        // Another token, such as a child's beginning, ends the root's properties.
        if (token != FDT_PROP) return "";
        // After the token come the value's length, the name's offset in the strings block and, at
        // 12, the value itself.
        uint32_t length = file.U32(at + 4, true), name = file.U32(at + 8, true);
        if (TextBeforeNul(file, h.stringsOffset.Value() + name, 16) == "model")
            return Printable(texts, TextBeforeNul(file, at + 12, length), 60);
        // A 5-byte value in a property at 64 ends at 81, so the next token is at 84.
        at = Align4(at + 12 + length);
    }
    return "";
}

std::string Description(TextPolicy texts, Reader& file, const FdtHeader& h) {
    std::string model = Model(texts, file, h);
    return "version " + std::to_string(h.version.Value()) +
           (model.empty() ? "" : ", model " + Quoted(model));
}

}  // namespace

bool IdentifyDeviceTree(Reader& file, Report& report) {
    FdtHeader h;
    if (!file.Read(0, h) || h.magic.Value() != FDT_MAGIC) return false;
    if (!HeaderHolds(file, h)) {
        // A header that fails although the file is long enough is taken as another format, and
        // nothing has been reported yet. If the claimed size exceeds the file, the blob is still
        // identified, with a problem.
        if (h.totalSize.Value() <= file.Size()) return false;
        report.Add(LineKind::Format, "device tree blob");
        report.Problem("device tree blob is shorter than its " +
                       Plural(h.totalSize.Value(), "byte") + " (truncated?)");
        return true;
    }
    report.Add(LineKind::Format, "device tree blob, " + Description(report.texts, file, h) + ", " +
                                     Plural(h.totalSize.Value(), "byte"));
    return true;
}

bool ProveDeviceTree(Reader& object, const ProofContext&, ObjectProof& proof) {
    FdtHeader h;
    // Unlike IdentifyDeviceTree, this accepts no truncated blob: HeaderHolds needs the whole
    // claimed size to be present, and that size becomes the object's extent.
    if (!object.Read(0, h) || !HeaderHolds(object, h)) return false;
    std::string model = Model(TextPolicy::Cut, object, h);
    proof = {"device tree", model.empty() ? "" : "model " + Quoted(model), true,
             h.totalSize.Value(), false};
    return true;
}

}  // namespace qvrc
