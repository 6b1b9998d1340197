// RPM packages, by their lead: binary or source, the lead's version, and
// the package's name-version-release.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "formats/archives/archives.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The lead, 96 bytes, big-endian; a signature header follows it.
struct RpmLead {
    uint8_t magic[4];  // ED AB EE DB
    uint8_t major, minor;
    Be16 type, architecture;
    char name[66];
    Be16 os, signatureType;
    uint8_t reserved[16];
};
static_assert(offsetof(RpmLead, name) == 10 && offsetof(RpmLead, signatureType) == 78);
static_assert(sizeof(RpmLead) == 96);
constexpr char RPM_MAGIC[] = "\xED\xAB\xEE\xDB";
constexpr uint16_t RPM_BINARY = 0, RPM_SOURCE = 1;
constexpr uint16_t RPM_HEADER_SIGNATURE = 5;  // a header-style signature follows
constexpr char HEADER_MAGIC[] = "\x8E\xAD\xE8";

}  // namespace

bool IdentifyRpm(Reader& file, Report& report) {
    if (!file.Matches(0, RPM_MAGIC)) return false;
    RpmLead lead;
    size_t read = file.ReadZeroFilled(0, lead);
    uint16_t type = lead.type.Value();
    std::string kind = type == RPM_BINARY ? "binary" : type == RPM_SOURCE ? "source" : "";
    std::string line = "RPM " + (kind.empty() ? std::string("") : kind + " ") +
                       "package, lead version " + std::to_string(lead.major) + "." +
                       std::to_string(lead.minor);
    std::string name = FieldText(report.texts, lead.name, 60);
    if (!name.empty()) line += ", " + Quoted(name);
    report.Add(LineKind::Format, line);
    report.compressedAs = "RPM data";  // its payload is a compressed archive
    if (read < sizeof lead) {
        report.Problem("RPM lead truncated");
        return true;
    }
    if (kind.empty())
        report.Problem("RPM lead names an unknown package type " + std::to_string(type));
    if (lead.signatureType.Value() == RPM_HEADER_SIGNATURE &&
        !file.Matches(sizeof lead, HEADER_MAGIC))
        report.Problem("RPM signature header missing after the lead");
    return true;
}

}  // namespace qvrc
