// Binary property lists (bplist00): how many objects they hold, from the
// trailer at their end.
#include <cstddef>
#include <string>

#include "fields/text.h"
#include "formats/data/data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The trailer: the last 32 bytes.
struct PlistTrailer {
    uint8_t unused[5], sortVersion;
    uint8_t offsetSize, referenceSize;
    Be64 objects, topObject, offsetTable;
};
// The trailer is read as raw bytes, so the three 64-bit fields must start at byte 8.
static_assert(sizeof(PlistTrailer) == 32 && offsetof(PlistTrailer, objects) == 8);
constexpr char PLIST_MAGIC[] = "bplist00";

// Also keeps zero out of the division by the offset size below.
bool Sized(uint8_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

}  // namespace

bool IdentifyBinaryPlist(Reader& file, Report& report) {
    if (!file.Matches(0, PLIST_MAGIC)) return false;
    PlistTrailer t;
    // At least 40 bytes are needed, 8 of magic and 32 of trailer; testing this first keeps the
    // subtraction from wrapping.
    if (file.Size() < sizeof PLIST_MAGIC - 1 + sizeof t || !file.Read(file.Size() - sizeof t, t)) {
        report.Add(LineKind::Format, "Apple binary property list");
        report.Problem("property list trailer missing (truncated?)");
        return true;
    }
    uint64_t objects = t.objects.Value(), table = t.offsetTable.Value();
    // Each test guards the next. Dividing the room left avoids a product that could overflow: in a
    // 100-byte file with the table at 50 and 1-byte offsets, 18 objects fit. The last test also
    // refuses an empty list.
    bool fits = Sized(t.offsetSize) && Sized(t.referenceSize) && table < file.Size() - sizeof t &&
                objects <= (file.Size() - sizeof t - table) / t.offsetSize &&
                t.topObject.Value() < objects;
    if (!fits) {
        report.Add(LineKind::Format, "Apple binary property list");
        report.Problem("property list trailer implausible (" + std::to_string(objects) +
                       " objects, offset table at " + std::to_string(table) + ")");
        return true;
    }
    report.Add(LineKind::Format, "Apple binary property list, " + Plural(objects, "object"));
    return true;
}

}  // namespace qvrc
