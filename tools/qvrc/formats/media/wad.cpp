// Doom WAD files (IWAD and PWAD): how many lumps, and their first names.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct WadHeader {
    char type[4];  // "IWAD" or "PWAD"
    Le32 lumps, directory;
};
struct WadEntry {
    Le32 offset, size;
    char name[8];
};
static_assert(sizeof(WadHeader) == 12 && sizeof(WadEntry) == 16);
constexpr size_t LISTED_LUMPS = 8;

}  // namespace

// Four bytes of type are not enough: the directory must lie in the file
// and hold the lumps it counts.
bool IdentifyWad(Reader& file, Report& report) {
    WadHeader h;
    if (!file.Read(0, h)) return false;
    std::string type(h.type, 4);
    uint64_t lumps = h.lumps.Value(), directory = h.directory.Value();
    if ((type != "IWAD" && type != "PWAD") || directory < sizeof h ||
        !file.Has(directory, lumps * sizeof(WadEntry)))
        return false;
    std::vector<std::string> names;
    for (uint64_t i = 0; i < lumps && names.size() < ListLimit(report.texts, LISTED_LUMPS); ++i) {
        WadEntry entry;
        file.Read(directory + i * sizeof entry, entry);
        names.push_back(FieldText(report.texts, entry.name, 8));
    }
    report.Add(LineKind::Format, "Doom WAD (" + type + "), " + Plural(lumps, "lump"));
    if (!names.empty()) report.Add(LineKind::Lumps, JoinLimited(report.texts, names, 100));
    return true;
}

}  // namespace qvrc
