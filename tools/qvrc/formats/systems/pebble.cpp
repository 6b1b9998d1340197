// Pebble smartwatch app binaries (pebble-app.bin): a header of versions,
// the loaded size, the entry point and the app's and maker's names.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char PEBBLE_MAGIC[] = "PBLAPP\0\0";
struct PebbleVersion {
    uint8_t major, minor;
};
struct PebbleHeader {
    char magic[8];
    PebbleVersion structure, sdk, app;
    Le16 loadSize;
    Le32 entry, crc;
    char name[32], company[32];
};
static_assert(offsetof(PebbleHeader, loadSize) == 14 && offsetof(PebbleHeader, name) == 0x18);
static_assert(offsetof(PebbleHeader, company) == 0x38 && sizeof(PebbleHeader) == 0x58);

}  // namespace

bool IdentifyPebbleApp(Reader& file, Report& report) {
    PebbleHeader header;
    if (!file.Read(0, header) || !HasSignature(header.magic, PEBBLE_MAGIC)) return false;
    uint16_t load = header.loadSize.Value();
    uint32_t entry = header.entry.Value();
    // The loaded part is the header and the code, and the entry lies in it.
    if (load < sizeof header || entry >= load) return false;
    std::string line = "Pebble app binary";
    if (std::string name = FieldText(report.texts, header.name, 32); !name.empty())
        line += ", " + Quoted(name);
    if (std::string company = FieldText(report.texts, header.company, 32); !company.empty())
        line += " by " + Quoted(company);
    line +=
        ", version " + std::to_string(header.app.major) + "." + std::to_string(header.app.minor);
    report.Add(LineKind::Format, line);
    report.Add(LineKind::Detail, "loads " + Plural(load, "byte") + ", entry at " + Hex(entry));
    if (load > file.Size())
        report.Problem("Pebble app loads " + Plural(load, "byte") + ", more than the file holds");
    return true;
}

}  // namespace qvrc
