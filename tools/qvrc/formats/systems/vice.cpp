// VICE emulator snapshots: a header naming the machine, from VICE 2.x on the
// emulator's own version, then modules (each a name, a version and its
// size) chained to the end of the file.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char VICE_MAGIC[] = "VICE Snapshot File\x1A";
constexpr char VICE_VERSION_MAGIC[] = "VICE Version\x1A";
struct ViceHeader {
    char magic[19];
    uint8_t major, minor;
    char machine[16];
};
struct ViceVersion {  // after the header from VICE 2.x on
    char magic[13];
    uint8_t major, minor, micro, zero;
    Le32 revision;
};
struct ViceModule {  // its data follows; the size counts this head too
    char name[16];
    uint8_t major, minor;
    Le32 size;
};
static_assert(sizeof(ViceHeader) == 37 && sizeof(ViceVersion) == 21 && sizeof(ViceModule) == 22);
constexpr uint64_t MODULE_LIMIT = 10000;

struct Modules {
    uint64_t count = 0;
    bool chained = false;  // the last one ends where the file does
    std::string first;
};

Modules WalkModules(Reader& file, uint64_t at, TextPolicy texts) {
    Modules modules;
    for (ViceModule module; modules.count < MODULE_LIMIT; ++modules.count) {
        if (at == file.Size()) return modules.chained = modules.count > 0, modules;
        uint32_t size = file.Read(at, module) ? module.size.Value() : 0;
        if (size < sizeof module || !file.Has(at, size)) return modules;
        if (modules.count == 0) modules.first = FieldText(texts, module.name, 16);
        at += size;
    }
    return modules;
}

}  // namespace

bool IdentifyViceSnapshot(Reader& file, Report& report) {
    ViceHeader header;
    if (!file.Read(0, header) || !HasSignature(header.magic, VICE_MAGIC)) return false;
    std::string line = "VICE emulator snapshot, version " + std::to_string(header.major) + "." +
                       std::to_string(header.minor);
    if (std::string machine = FieldText(report.texts, header.machine, 16); !machine.empty())
        line += ", of a " + machine;
    ViceVersion version;
    uint64_t modules = sizeof header;
    if (file.Read(sizeof header, version) && HasSignature(version.magic, VICE_VERSION_MAGIC)) {
        line += ", by VICE " + std::to_string(version.major) + "." + std::to_string(version.minor) +
                "." + std::to_string(version.micro);
        modules += sizeof version;
    }
    Modules walked = WalkModules(file, modules, report.texts);
    if (walked.chained) line += ", " + Plural(walked.count, "module");
    report.Add(LineKind::Format, line);
    if (!walked.first.empty()) report.Add(LineKind::Detail, "first module " + Quoted(walked.first));
    if (!walked.chained)
        report.Problem("VICE snapshot's modules do not chain to the end of the file");
    return true;
}

}  // namespace qvrc
