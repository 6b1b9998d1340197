// RPM packages, by their lead: binary or source, the lead's version, and
// the package's name-version-release; and delta RPMs, both the RPM whose
// payload is a delta and deltarpm's own "rpm-only" form.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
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

// A header (the signature's, then the package's): its start, then index
// entries pointing into its data; the signature is padded to 8 bytes.
struct RpmHeaderStart {
    uint8_t magic[3], version, reserved[4];
    Be32 entries, dataSize;
};
struct RpmIndexEntry {
    Be32 tag, type, offset, count;
};
static_assert(sizeof(RpmHeaderStart) == 16 && sizeof(RpmIndexEntry) == 16);
constexpr uint32_t RPM_ENTRY_LIMIT = 100000;
constexpr uint32_t TAG_PAYLOAD_FORMAT = 1124, TYPE_STRING = 6;
constexpr uint64_t SIGNATURE_ALIGNMENT = 8;
constexpr char DELTA_PAYLOAD[] = "drpm";

// The header at `at`, its entries and data within the file; false when not.
bool ReadHeaderStart(Reader& file, uint64_t at, RpmHeaderStart& start) {
    return file.Read(at, start) && file.Matches(at, HEADER_MAGIC) &&
           start.entries.Value() <= RPM_ENTRY_LIMIT &&
           file.Has(at + sizeof start, uint64_t(start.entries.Value()) * sizeof(RpmIndexEntry) +
                                           start.dataSize.Value());
}

uint64_t HeaderEnd(uint64_t at, const RpmHeaderStart& start) {
    return at + sizeof start + uint64_t(start.entries.Value()) * sizeof(RpmIndexEntry) +
           start.dataSize.Value();
}

// The package header's payload format ("cpio", or "drpm" for a delta), or
// empty when the headers cannot be walked to it.
std::string PayloadFormat(Reader& file) {
    RpmHeaderStart signature, header;
    if (!ReadHeaderStart(file, sizeof(RpmLead), signature)) return "";
    uint64_t end = HeaderEnd(sizeof(RpmLead), signature);
    uint64_t at = (end + SIGNATURE_ALIGNMENT - 1) / SIGNATURE_ALIGNMENT * SIGNATURE_ALIGNMENT;
    if (!ReadHeaderStart(file, at, header)) return "";
    uint64_t data = at + sizeof header + uint64_t(header.entries.Value()) * sizeof(RpmIndexEntry);
    for (uint32_t i = 0; i < header.entries.Value(); ++i) {
        RpmIndexEntry entry;
        file.Read(at + sizeof header + uint64_t(i) * sizeof entry, entry);
        if (entry.tag.Value() != TAG_PAYLOAD_FORMAT || entry.type.Value() != TYPE_STRING) continue;
        if (entry.offset.Value() >= header.dataSize.Value()) return "";
        return TextBeforeNul(file, data + entry.offset.Value(), 16);
    }
    return "";
}

// deltarpm's own form: its magic, the target's name-version-release as a
// length and NUL-ended text, then the compressed delta.
constexpr char DELTA_MAGIC[] = "drpmDLT3";
struct DeltaHead {
    char magic[8];
    Be32 targetLength;
};
static_assert(sizeof(DeltaHead) == 12);
constexpr uint32_t DELTA_TARGET_LIMIT = 1024;

bool IdentifyRpmOnlyDelta(Reader& file, Report& report) {
    DeltaHead head;
    if (!file.Read(0, head) || !HasSignature(head.magic, DELTA_MAGIC)) return false;
    uint32_t length = head.targetLength.Value();
    std::string target = TextBeforeNul(file, sizeof head, length);
    if (length == 0 || length > DELTA_TARGET_LIMIT || !file.Has(sizeof head, length) ||
        target.size() + 1 != length)
        return false;
    report.Add(LineKind::Format,
               "delta RPM (rpm-only form), target " + Quoted(Printable(report.texts, target, 80)));
    report.compressedAs = "RPM data";
    return true;
}

}  // namespace

bool IdentifyRpm(Reader& file, Report& report) {
    if (IdentifyRpmOnlyDelta(file, report)) return true;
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
    bool delta = read == sizeof lead && PayloadFormat(file) == DELTA_PAYLOAD;
    report.Add(LineKind::Format, delta ? "delta RPM (" + line + ")" : line);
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
